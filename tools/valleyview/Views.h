// The check renders of the valley.
#pragma once

#include <string>

#include "Image.h"
#include "Scene.h"

namespace valleyview {

// Top-down plan, north (+z) up, 5 units per pixel: layers shaded by the scene's light, contour
// lines every 50 units, water, trees, map instances, tracks with their numbers, bell and boat.
Image RenderPlan(const Scene& scene);

// One strip per track: its height along the way against the ground below it.
Image RenderTrackProfiles(const Scene& scene);
// A line per track: segments, length, time at the recorded speeds, least clearance.
std::string TrackReport(const Scene& scene);

// The sky as a panorama (azimuth across, elevation up) with the sun's direction marked, and the
// six faces laid out as a cube cross.
Image RenderSkyPanorama(const Scene& scene);
Image RenderSkyCross(const Scene& scene);

// Every texture of the archive on one sheet: terrain layers tiled 2 x 2 to show their seams, the
// trees and grass over a checker board to show their alpha, the sun, flare, water and sphere maps.
Image RenderTextureSheet(const Scene& scene);

// A rough software picture from a camera: terrain, water mirroring the sky, trees, the sky box.
Image RenderCameraView(const Scene& scene, scenefiles::Vec3 eye, scenefiles::Vec3 target, int width, int height);

}  // namespace valleyview
