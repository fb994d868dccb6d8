// SPDX-License-Identifier: MIT
// Qt's own texts in Traditional Chinese, whatever the system's language.
#pragma once

namespace shell {

// Qt's own texts (the standard buttons "是", "否", "確定") in Traditional
// Chinese, whatever the system's language: the whole book speaks it. False
// when the translations are not installed; the texts then stay in English.
bool loadQtTranslations();

} // namespace shell
