/*
 * Asks Qt's desktop services to open an address or a path; a path that Qt cannot open goes to a
 * detached explorer process.
 */
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

#include "kadrona/plattform/plattform.h"

namespace kadrona::plattform {

// Returns Qt's answer directly, with no second attempt.
bool url_oeffnen(const std::string& adresse) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(adresse)));
}

bool pfad_oeffnen(const fs::path& pfad) {
    QString text = QString::fromStdWString(pfad.wstring());
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(text))) return true;
    // Explorer needs the separators turned into backslashes. True says only that the process was
    // started.
    return QProcess::startDetached("explorer", {QDir::toNativeSeparators(text)});
}

}  // namespace kadrona::plattform
