// A full disk for the length of a test: while a Schreibgrenze lives, no file of this process
// may grow beyond the given size (writes fail with EFBIG). Works for root too, unlike a
// read-only folder.
#pragma once

#ifndef _WIN32

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace testhilfe {

class Schreibgrenze {
  public:
    explicit Schreibgrenze(std::size_t bytes) {
        getrlimit(RLIMIT_FSIZE, &vorher_);
        alt_signal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit grenze = vorher_;
        grenze.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &grenze);
    }
    ~Schreibgrenze() {
        setrlimit(RLIMIT_FSIZE, &vorher_);
        signal(SIGXFSZ, alt_signal_);
    }
    Schreibgrenze(const Schreibgrenze&) = delete;
    Schreibgrenze& operator=(const Schreibgrenze&) = delete;

  private:
    rlimit vorher_{};
    sighandler_t alt_signal_ = SIG_DFL;
};

}  // namespace testhilfe

#endif
