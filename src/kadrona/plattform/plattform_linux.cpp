#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <cstdlib>
#include <system_error>

#include "kadrona/plattform/plattform.h"
#include "texte/texte.h"

namespace kadrona::plattform {

namespace {
std::optional<std::string> umgebung(const char* name) {
    const char* wert = std::getenv(name);
    if (!wert) return std::nullopt;
    return std::string(wert);
}
}  // namespace

std::string os_sprache() { return sprache_aus_umgebung(umgebung); }

std::optional<std::string> appdata() {
    if (auto xdg = umgebung("XDG_DATA_HOME"); xdg && !xdg->empty()) return xdg;
    fs::path heim = heimordner();
    if (heim.empty()) return std::nullopt;
    return texte::pfad_text(heim / ".local" / "share");
}

fs::path heimordner() {
    if (auto heim = umgebung("HOME"); heim && !heim->empty()) return texte::pfad_aus(*heim);
    return {};
}

fs::path programmdatei() {
    std::error_code fehler;
    fs::path exe = fs::read_symlink("/proc/self/exe", fehler);
    return fehler ? fs::path() : exe;
}

bool url_oeffnen(const std::string& adresse) {
    QUrl url(QString::fromStdString(adresse));
    if (QDesktopServices::openUrl(url)) return true;
    return QProcess::startDetached("xdg-open", {url.toString()});
}

bool pfad_oeffnen(const fs::path& pfad) {
    QString text = QString::fromStdString(texte::pfad_text(pfad));
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(text))) return true;
    return QProcess::startDetached("xdg-open", {text});
}

}  // namespace kadrona::plattform
