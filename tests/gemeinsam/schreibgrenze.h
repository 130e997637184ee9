// A full disk for the length of a test: while a Schreibgrenze lives, no file of this process
// may grow beyond the given size. On POSIX writes then fail with EFBIG (RLIMIT_FSIZE; works for
// root too, unlike a read-only folder). Windows has no such limit: there this executable's own
// calls of WriteFile are rerouted, and a write that would end past the size fails with
// ERROR_DISK_FULL, as on a full disk, writing nothing. grund() is the error either one reports.
#pragma once

#include <cstddef>
#include <system_error>

#ifdef _WIN32

#include <windows.h>

#include <atomic>
#include <cstring>

#include <gtest/gtest.h>

namespace testhilfe {

namespace schreibgrenze_intern {

inline std::atomic<long long> grenze{-1};
using WriteFileArt = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
inline WriteFileArt original = nullptr;

inline BOOL WINAPI begrenzt(HANDLE h, LPCVOID daten, DWORD n, LPDWORD geschrieben,
                            LPOVERLAPPED ort) {
    const long long g = grenze.load();
    if (g >= 0 && GetFileType(h) == FILE_TYPE_DISK) {
        LARGE_INTEGER stelle{};
        if (ort)
            stelle.QuadPart =
                static_cast<LONGLONG>((ULONGLONG{ort->OffsetHigh} << 32) | ort->Offset);
        else if (!SetFilePointerEx(h, LARGE_INTEGER{}, &stelle, FILE_CURRENT))
            stelle.QuadPart = 0;
        if (stelle.QuadPart + static_cast<LONGLONG>(n) > g) {
            if (geschrieben) *geschrieben = 0;
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
    }
    return original(h, daten, n, geschrieben, ort);
}

// This executable's import slot of kernel32's WriteFile (the code under test calls it through
// that slot; the C runtime's DLL has slots of its own).
inline void** importplatz() {
    auto* basis = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(basis);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(basis + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& verzeichnis =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (verzeichnis.VirtualAddress == 0) return nullptr;
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(basis + verzeichnis.VirtualAddress);
         dll->Name != 0; ++dll) {
        if (_stricmp(reinterpret_cast<const char*>(basis + dll->Name), "kernel32.dll") != 0 ||
            dll->OriginalFirstThunk == 0)
            continue;
        auto* namen = reinterpret_cast<IMAGE_THUNK_DATA*>(basis + dll->OriginalFirstThunk);
        auto* plaetze = reinterpret_cast<IMAGE_THUNK_DATA*>(basis + dll->FirstThunk);
        for (; namen->u1.AddressOfData != 0; ++namen, ++plaetze) {
            if (IMAGE_SNAP_BY_ORDINAL(namen->u1.Ordinal)) continue;
            const auto* name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(basis + namen->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(name->Name), "WriteFile") == 0)
                return reinterpret_cast<void**>(&plaetze->u1.Function);
        }
    }
    return nullptr;
}

inline bool eintragen(void* funktion) {
    void** platz = importplatz();
    if (!platz) return false;
    DWORD vorher = 0;
    if (!VirtualProtect(platz, sizeof(void*), PAGE_READWRITE, &vorher)) return false;
    *platz = funktion;
    VirtualProtect(platz, sizeof(void*), vorher, &vorher);
    return true;
}

}  // namespace schreibgrenze_intern

class Schreibgrenze {
  public:
    explicit Schreibgrenze(std::size_t bytes) {
        namespace intern = schreibgrenze_intern;
        if (!intern::original) {
            void** platz = intern::importplatz();
            if (platz) intern::original = reinterpret_cast<intern::WriteFileArt>(*platz);
        }
        intern::grenze = static_cast<long long>(bytes);
        aktiv_ = intern::original && intern::eintragen(reinterpret_cast<void*>(&intern::begrenzt));
        if (!aktiv_) ADD_FAILURE() << "no full disk: WriteFile is not imported by this executable";
    }
    ~Schreibgrenze() {
        schreibgrenze_intern::grenze = -1;
        if (aktiv_)
            schreibgrenze_intern::eintragen(
                reinterpret_cast<void*>(schreibgrenze_intern::original));
    }
    Schreibgrenze(const Schreibgrenze&) = delete;
    Schreibgrenze& operator=(const Schreibgrenze&) = delete;

    static std::error_code grund() {
        return std::error_code(ERROR_DISK_FULL, std::system_category());
    }

  private:
    bool aktiv_ = false;
};

}  // namespace testhilfe

#else

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>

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

    static std::error_code grund() { return std::error_code(EFBIG, std::generic_category()); }

  private:
    rlimit vorher_{};
    sighandler_t alt_signal_ = SIG_DFL;
};

}  // namespace testhilfe

#endif
