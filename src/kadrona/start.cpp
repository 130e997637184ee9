/*
 * Reads the command line, settles the language and then either answers on the terminal, runs the
 * self-test or opens the window. The order in programm matters: the language is set before the
 * application object exists, the message handler is installed before Qt starts, and Qt's own
 * translations are loaded right after it. Failures to open the window end in one printed line and
 * exit code 1. The normal way out flushes the streams and ends the process at once, without the
 * usual teardown.
 */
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
#include "kadrona/vorlieben.h"
#include "plattform/system.h"

namespace kadrona {

// Each option is searched in the whole argument list, so order and repetition do not matter. The
// arguments --de x --en give "en", and x is dropped without a message; without either language
// option sprache stays empty, which programm reads as "not chosen".
Startoptionen optionen_lesen(const std::vector<std::string>& argumente) {
    auto hat = [&](const char* option) {
        return std::find(argumente.begin(), argumente.end(), option) != argumente.end();
    };
    Startoptionen optionen;
    optionen.hilfe = hat("--help") || hat("-h");
    optionen.version = hat("--version");
    optionen.selbsttest = hat("--selbsttest");
    // --en is tested first, which is what lets it win when both are given.
    if (hat("--en"))
        optionen.sprache = "en";
    else if (hat("--de"))
        optionen.sprache = "de";
    return optionen;
}

// Any code other than "en" gets the German text. The options named in both texts have to agree
// with those optionen_lesen looks for, since nothing ties them together.
std::string hilfe_text(const std::string& sprache) {
    if (sprache == "en")
        return "Usage: kadrona [--de | --en]\n"
               "  or:  kadrona --selbsttest\n"
               "\n"
               "Opens the window of Ovrenta Kadrona: the Models tab (contacts to models) and the\n"
               "Aussortieren tab (culling the photos of a shoot).\n"
               "\n"
               "Options:\n"
               "  --en, --de    language of the interface; without either, from LANGUAGE, LC_ALL,\n"
               "                LC_MESSAGES, LANG (German for a German locale, English for any\n"
               "                other; German when none is set); --en wins over --de\n"
               "  --selbsttest  checks the program folder, the data folder and face detection,\n"
               "                shows the report and exits without opening the window\n"
               "  -h, --help    prints this help and exits\n"
               "  --version     prints the version and exits\n"
               "\n"
               "Exit status:\n"
               "  0  the window was closed; for --selbsttest: face detection works\n"
               "  1  no window could be opened (the reason is printed); for --selbsttest:\n"
               "     face detection is off\n"
               "\n"
               "Examples:\n"
               "  kadrona --en\n"
               "  kadrona --selbsttest\n";
    return "Aufruf: kadrona [--de | --en]\n"
           "  oder: kadrona --selbsttest\n"
           "\n"
           "Öffnet das Fenster von Ovrenta Kadrona: den Models-Tab (Kontakte zu Models) und\n"
           "den Aussortieren-Tab (die Fotos eines Shootings aussortieren).\n"
           "\n"
           "Optionen:\n"
           "  --en, --de    Sprache der Oberfläche; ohne beide nach LANGUAGE, LC_ALL,\n"
           "                LC_MESSAGES, LANG (Deutsch für ein deutsches Gebietsschema, sonst\n"
           "                Englisch; Deutsch, wenn keine gesetzt ist); --en gilt vor --de\n"
           "  --selbsttest  prüft Programmordner, Datenordner und Gesichtserkennung, zeigt\n"
           "                den Bericht und endet, ohne das Fenster zu öffnen\n"
           "  -h, --help    zeigt diese Hilfe und endet\n"
           "  --version     zeigt die Version und endet\n"
           "\n"
           "Exit-Codes:\n"
           "  0  das Fenster wurde geschlossen; bei --selbsttest: die Gesichtserkennung\n"
           "     arbeitet\n"
           "  1  kein Fenster ließ sich öffnen (der Grund wird ausgegeben); bei\n"
           "     --selbsttest: die Gesichtserkennung ist aus\n"
           "\n"
           "Beispiele:\n"
           "  kadrona --en\n"
           "  kadrona --selbsttest\n";
}

namespace {

// Goes to standard output, and std::endl flushes it, so the line is out before nachrichten ends
// the process.
void gui_fehler(const std::string& fehler) {
    std::cout << "GUI lässt sich nicht öffnen: " << fehler << std::endl;
}

// Qt ends the process with a fatal message when its platform plugin cannot start; turn that
// into our one line and exit code 1 instead of an abort.
bool qt_startet = false;
// Stays installed for the whole run, but ends the process itself only while qt_startet is true,
// that is, during the construction of the application. A fatal message at another time is printed,
// and Qt then aborts as usual once the handler returns.
void nachrichten(QtMsgType art, const QMessageLogContext&, const QString& text) {
    if (art == QtFatalMsg && qt_startet) {
        gui_fehler(text.toStdString());
        std::fflush(stdout);
        // Qt aborts after a fatal message as soon as its handler returns, so the process must end
        // before that. _Exit runs no destructors and no exit handlers, which fits an application
        // object that is only half built.
        std::_Exit(1);
    }
    // Debug messages are dropped; the other kinds go to standard error in the encoding of the
    // terminal's locale.
    if (art != QtDebugMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int programm(int argc, char** argv) {
    // Skips the program name but copes with an empty argv: argc 3 copies two arguments, while argc
    // 1 and argc 0 both give an empty list.
    std::vector<std::string> argumente(argv + (argc > 0 ? 1 : 0), argv + argc);
    Startoptionen optionen = optionen_lesen(argumente);
    // The command line, else the language last chosen with the window's button, else the
    // system's.
    std::string sprache = optionen.sprache;
    // Help, version and self-test skip the stored preference, so they do not touch the preferences
    // file.
    if (sprache.empty() && !optionen.hilfe && !optionen.version && !optionen.selbsttest)
        sprache = gespeicherte_sprache(datenordner() / VORLIEBEN_DATEI);
    if (sprache.empty()) sprache = ::plattform::os_sprache();
    // Both answer on the terminal and open no window.
    if (optionen.hilfe) {
        // Help is answered first, then version, then self-test, so with several of these options
        // the earliest in this order decides.
        std::cout << hilfe_text(sprache);
        return 0;
    }
    if (optionen.version) {
        std::cout << "kadrona (" << PRODUKT << ") " << VERSION << std::endl;
        return 0;
    }
    // The self-test gets the raw argc and argv because it may build an application object of its
    // own; it runs before the one below is made.
    if (optionen.selbsttest) return selbsttest(argc, argv);

    // No application exists yet, so this only records the language for later lookups. Qt's
    // translator cannot be installed now and follows with qt_sprache_laden below.
    set_sprache(sprache);

    std::string fehler;
    // Asked before Qt is started, so that a missing display can be reported with its reason.
    if (!gui_startbar(&fehler)) {
        gui_fehler(fehler);
        return 1;
    }
    // Has to come before the application is constructed, because that is when a platform plugin
    // fails to start.
    qInstallMessageHandler(nachrichten);
    qt_startet = true;
    QApplication app(argc, argv);
    // Cleared straight after construction, so a later fatal message is no longer taken for a
    // failed start.
    qt_startet = false;
    // Needs the application object, and comes before the window so that Qt's own texts are in the
    // right language from the first one on.
    qt_sprache_laden();
#if defined(Q_OS_WIN)
    // Takes the first style the factory can create, in this order; for an unknown name it returns
    // null. When neither exists, Qt's default style stays. setStyle takes ownership of the style.
    for (const char* stil : {"windows11", "windowsvista"}) {
        if (QStyle* s = QStyleFactory::create(stil)) {
            QApplication::setStyle(s);
            break;
        }
    }
#endif
    int ergebnis = 0;
    try {
        // Declared before the window, so it is destroyed after it; the window uses the services by
        // reference. Both are gone when the try block ends, before the process exits below.
        auto dienste = echte_dienste();
        Kadrona fenster(*dienste, datenordner());
        fenster.show();
        ergebnis = app.exec();
    } catch (const std::exception& e) {
        // An exception from the services, from building the window or from the event loop ends up
        // here. This way out is an ordinary return, with the usual teardown.
        gui_fehler(e.what());
        return 1;
    }
    // A check run's worker may still be measuring when the window closes. Everything the user did
    // is saved by now; leave without tearing down static state (cascades, codecs) under its feet.
    std::fflush(stdout);
    // _Exit need not write out buffered output, so both streams are flushed by hand first.
    std::fflush(stderr);
    // The value from the event loop becomes the exit code. The application object and static
    // objects are not destroyed on this path.
    std::_Exit(ergebnis);
}

}  // namespace kadrona
