#pragma once
// Everything of the reactive layer in one include.
#include "engine/reactive/CombineLatest.h"
#include "engine/reactive/Disposable.h"
#include "engine/reactive/FrameSources.h"
#include "engine/reactive/Observable.h"
#include "engine/reactive/Subject.h"
#include "engine/reactive/Unit.h"
