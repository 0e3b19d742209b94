// Libraries that only one feature needs (the sound output, tracker modules, the MIDI
// synthesiser, the AES cipher) are opened when that feature is first used, not when
// Tavrino starts: a run that plays no sound maps and relocates none of them (with what
// they pull in, they are most of the libraries Tavrino could load).
//
// A feature lists the functions it calls and keeps a table of pointers to them, typed
// from the library's own header:
//
//   #define ZIP_FUNCTIONS(X) X(zip_open) X(zip_close)
//   struct { ZIP_FUNCTIONS(TAV_FUNCTION_POINTER) } Zip;
//   #define ZIP_ENTRY(name) TAV_FUNCTION_ENTRY(Zip, name),
//   OptionalLibrary ZipLibrary{"ZIP files", {"libzip.so.4"}, {ZIP_FUNCTIONS(ZIP_ENTRY)}};
//   ...
//   if (!LoadOptionalLibrary(ZipLibrary)) return false; // the feature is off
//   Zip.zip_open(...);
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tav {

// One function of a library and the pointer its address goes into.
struct LibraryFunction {
    const char* Name;
    void** Slot;
};

struct OptionalLibrary {
    OptionalLibrary(const char* feature, std::vector<const char*> fileNames,
                    std::vector<LibraryFunction> functions)
        : Feature(feature), FileNames(std::move(fileNames)), Functions(std::move(functions)) {}
    const char* Feature;                // what it is for, named in the message ("sound")
    std::vector<const char*> FileNames; // tried in order, the soname first
    std::vector<LibraryFunction> Functions;
    int State = 0;     // 0 not tried yet, 1 loaded, -1 missing
    std::string Error; // why it is missing
};

// Opens the library at its first call and looks every function up; later calls only
// answer. false when the library or one of its functions is missing: every pointer stays
// null, and the reason goes to library.Error and, once, to standard error.
bool LoadOptionalLibrary(OptionalLibrary& library);

} // namespace tav

// A table member for a library function, typed from the library's header.
#define TAV_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
// The entry that fills table.name.
#define TAV_FUNCTION_ENTRY(table, name) \
    ::tav::LibraryFunction { #name, reinterpret_cast<void**>(&(table).name) }
