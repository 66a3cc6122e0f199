// The plug-in base a product derives from; it lives with the rest of our AAX layer.
#pragma once

#include "framework/aax/IPlugAAX.h"
