/*
 * Asks Qt's desktop services to open an address or a path and starts xdg-open as a detached
 * process when Qt reports failure.
 */
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "kadrona/plattform/plattform.h"
#include "texte/texte.h"

namespace kadrona::plattform {

bool url_oeffnen(const std::string& adresse) {
    QUrl url(QString::fromStdString(adresse));
    if (QDesktopServices::openUrl(url)) return true;
    // The result tells whether xdg-open was started, not whether it then opened the address.
    return QProcess::startDetached("xdg-open", {url.toString()});
}

bool pfad_oeffnen(const fs::path& pfad) {
    QString text = QString::fromStdString(texte::pfad_text(pfad));
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(text))) return true;
    // Passed as a single list element, the path needs no quoting.
    return QProcess::startDetached("xdg-open", {text});
}

}  // namespace kadrona::plattform
