#include "logging.h"

namespace movie {
Q_LOGGING_CATEGORY(lcMovie, "ebook.movie")
}
