// Start-up: command line, language choice and the GUI start that never aborts inside Qt.
#pragma once

#include <string>
#include <vector>

namespace kadrona {

struct Startoptionen {
    bool hilfe = false;    // --help or -h: print the options, open no window
    bool version = false;  // --version
    bool selbsttest = false;
    std::string sprache;  // "en", "de", or empty: ask the operating system
};

// Options are matched exactly, anywhere; everything else is ignored. --en wins over --de.
Startoptionen optionen_lesen(const std::vector<std::string>& argumente);

// The command line's help in the language ("de" or "en").
std::string hilfe_text(const std::string& sprache);

// The whole program: help, version, self-test, or language + window + event loop. Returns the
// exit code.
int programm(int argc, char** argv);

}  // namespace kadrona
