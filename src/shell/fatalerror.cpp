// SPDX-License-Identifier: MIT
// Shows a fatal error to the reader and ends the program.
#include "fatalerror.h"

#include "platform/messagebox.h"

#include <QCoreApplication>

namespace shell {

namespace {
bool failed = false;
}

void fatalError(QWidget *owner, const QString &what)
{
    if (failed)
        return;
    failed = true;
    platform::msgBox(owner, QStringLiteral("電子書發生錯誤，必須關閉：\n%1").arg(what),
                     platform::MsgButtons::Ok, platform::MsgIcon::Critical);
    QCoreApplication::exit(1);
}

bool hasFailed()
{
    return failed;
}

} // namespace shell
