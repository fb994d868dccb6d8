#pragma once

#include <QLoggingCategory>

namespace movie {
Q_DECLARE_LOGGING_CATEGORY(lcMovie)
}
