/*
 * Hands addresses and paths to Qt's desktop services and, when Qt reports failure, to xdg-open as
 * a detached process.
 */
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "kadrona/oeffnen/oeffnen.h"
#include "texte/texte.h"

namespace kadrona::oeffnen {

bool url(const std::string& adresse) {
    QUrl url(QString::fromStdString(adresse));
    if (QDesktopServices::openUrl(url)) return true;
    // True here means that xdg-open was started; how it fares afterwards is not known.
    return QProcess::startDetached("xdg-open", {url.toString()});
}

bool pfad(const fs::path& pfad) {
    QString text = QString::fromStdString(texte::pfad_text(pfad));
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(text))) return true;
    // The path is one element of the argument list, so blanks in it need no quoting.
    return QProcess::startDetached("xdg-open", {text});
}

}  // namespace kadrona::oeffnen
