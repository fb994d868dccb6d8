// SPDX-License-Identifier: MIT
// Defines the movie engine's logging category, "ebook.movie".
#include "logging.h"

namespace movie {
Q_LOGGING_CATEGORY(lcMovie, "ebook.movie")
}
