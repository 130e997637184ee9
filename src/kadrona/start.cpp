#include "kadrona/start.h"

#include <QApplication>
#include <QStyleFactory>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "kadrona/anzeige.h"
#include "kadrona/dienste.h"
#include "kadrona/hauptfenster.h"
#include "kadrona/konstanten.h"
#include "kadrona/selbsttest.h"
#include "kadrona/texte_ui.h"
#include "plattform/system.h"

namespace kadrona {

Startoptionen optionen_lesen(const std::vector<std::string>& argumente) {
    auto hat = [&](const char* option) {
        return std::find(argumente.begin(), argumente.end(), option) != argumente.end();
    };
    Startoptionen optionen;
    optionen.selbsttest = hat("--selbsttest");
    if (hat("--en"))
        optionen.sprache = "en";
    else if (hat("--de"))
        optionen.sprache = "de";
    return optionen;
}

namespace {

void gui_fehler(const std::string& fehler) {
    std::cout << "GUI laesst sich nicht oeffnen: " << fehler << std::endl;
}

// Qt ends the process with a fatal message when its platform plugin cannot start; turn that
// into our one line and exit code 1 instead of an abort.
bool qt_startet = false;
void nachrichten(QtMsgType art, const QMessageLogContext&, const QString& text) {
    if (art == QtFatalMsg && qt_startet) {
        gui_fehler(text.toStdString());
        std::fflush(stdout);
        std::_Exit(1);
    }
    if (art != QtDebugMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int programm(int argc, char** argv) {
    std::vector<std::string> argumente(argv + (argc > 0 ? 1 : 0), argv + argc);
    Startoptionen optionen = optionen_lesen(argumente);
    if (optionen.selbsttest) return selbsttest(argc, argv);

    set_sprache(optionen.sprache.empty() ? ::plattform::os_sprache() : optionen.sprache);

    std::string fehler;
    if (!gui_startbar(&fehler)) {
        gui_fehler(fehler);
        return 1;
    }
    qInstallMessageHandler(nachrichten);
    qt_startet = true;
    QApplication app(argc, argv);
    qt_startet = false;
    qt_sprache_laden();
#if defined(Q_OS_WIN)
    for (const char* stil : {"windows11", "windowsvista"}) {
        if (QStyle* s = QStyleFactory::create(stil)) {
            QApplication::setStyle(s);
            break;
        }
    }
#endif
    int ergebnis = 0;
    try {
        auto dienste = echte_dienste();
        Kadrona fenster(*dienste, datenordner());
        fenster.show();
        ergebnis = app.exec();
    } catch (const std::exception& e) {
        gui_fehler(e.what());
        return 1;
    }
    // A check run's worker may still be measuring when the window closes. Everything the user did
    // is saved by now; leave without tearing down static state (cascades, codecs) under its feet.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(ergebnis);
}

}  // namespace kadrona
