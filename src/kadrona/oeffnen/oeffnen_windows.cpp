/*
 * Hands addresses and paths to Qt's desktop services; only paths have a second way, through a
 * detached explorer process.
 */
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

#include "kadrona/oeffnen/oeffnen.h"

namespace kadrona::oeffnen {

// The answer is Qt's own; no other program is tried for an address.
bool url(const std::string& adresse) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(adresse)));
}

bool pfad(const fs::path& pfad) {
    QString text = QString::fromStdWString(pfad.wstring());
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(text))) return true;
    // Explorer expects backslashes, while the file URL above takes either kind. True means that
    // the process was started.
    return QProcess::startDetached("explorer", {QDir::toNativeSeparators(text)});
}

}  // namespace kadrona::oeffnen
