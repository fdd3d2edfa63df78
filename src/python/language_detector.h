// The maker of Python `LanguageDetector` objects, for `build()` of the
// builder class.
//
// Thread-safety: call with the interpreter lock held.
//
//   return create_language_detector_object(builder.build());
#pragma once

#include "detector/detector.h"
#include "python/py.h"

namespace tavelo::py {

// A new `LanguageDetector` object owning `detector` (new reference); throws
// `py::Error` when the object cannot be allocated, releasing the detector.
Owned create_language_detector_object(LanguageDetector detector);

}  // namespace tavelo::py
