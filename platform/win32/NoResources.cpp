// The resource table of a program that embeds none (the build tools).
#include "EmbeddedResources.h"

const platform::EmbeddedResourceTable g_embeddedResources = {nullptr, 0};
