// SPDX-License-Identifier: MIT
// The movie engine's logging category.
#pragma once

#include <QLoggingCategory>

namespace movie {
Q_DECLARE_LOGGING_CATEGORY(lcMovie)
}
