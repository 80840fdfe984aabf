#pragma once
#include <string>

#include "common/shellkit/IfExport.h"

// A named settings file. Every GUI deliverable and the engine keep their settings through
// storages: "Global" is the user's benchide.ini in the option storage directory, "Debug" the
// debugger's per-project session file. Values go to the ini file at once, with no cache, so
// several storages on one file interleave their writes in call order; only inside a Batch do the
// files stay in memory (every storage reads what was written) until the outermost batch ends.
//
// Encodings in the file: text unchanged; an unsigned number as the signed decimal of its low
// 32 bits (4294967295 is "-1"); a block of bytes as two capital letters per byte, 'A' plus the
// low four bits, then 'A' plus the high four bits (0x3C is "MD"). Typed values go through the
// streams IfPerOStream and IfPerIStream.
class SHELLKIT_API IfPersistentStorage {
public:
    // Registers the storage under its name (replacing an earlier storage of that name).
    IfPersistentStorage(const char* name, const char* iniPath);
    virtual ~IfPersistentStorage();
    IfPersistentStorage(const IfPersistentStorage&) = delete;
    IfPersistentStorage& operator=(const IfPersistentStorage&) = delete;

    // The registered storage of that name. "Global" is created on first request (null when the
    // option storage directory cannot be determined); any other unregistered name gives null.
    // Until SetPathName gives it another file, Global's file is benchide.ini in the option
    // storage directory of the environment as it is at each request: a program that sets its
    // configuration folder after start-up (a test program does) does not keep the folder of
    // a read made while the libraries were being loaded.
    static IfPersistentStorage* GetStorage(const char* name);
    // The Global storage. Without an option storage directory this is a storage bound to no
    // file: every write fails and every read finds nothing, so callers simply lose settings.
    static IfPersistentStorage& GetGlobalOptionStorage();
    // The debugger's session storage; it must have been created (std::logic_error otherwise).
    static IfPersistentStorage& GetSessionOptionStorage();

    void SetPathName(const char* path);
    const std::string& GetPathName() const { return path_; }
    const std::string& GetName() const { return name_; }

    // Each returns true when the file was written.
    bool Store(const char* section, const char* key, const char* text);
    bool Store(const char* section, const char* key, const std::string& text);
    bool Store(const char* section, const char* key, unsigned long value);
    bool Store(const char* section, const char* key, const unsigned char* bytes, unsigned count);

    // At most 4094 characters; an empty string when the key is missing. True when the value
    // has at least one character.
    bool Load(const char* section, const char* key, std::string& out) const;
    // Into a caller's buffer of `size` characters (truncated, always terminated); the number of
    // characters read.
    int Load(const char* section, const char* key, char* buffer, int size) const;
    // Decodes at most `count` bytes; the number decoded (0 when missing or empty). Decoding
    // stops at the first pair that is not two letters 'A'..'P'.
    int Load(const char* section, const char* key, unsigned char* bytes, unsigned count) const;
    // False when the key is missing; otherwise the decimal at the value's start (0 without
    // digits), as an unsigned 32-bit number.
    bool Load(const char* section, const char* key, unsigned long& out) const;

    bool DeleteSection(const char* section);
    bool DeleteKey(const char* section, const char* key);

    static constexpr int kMaxValueLength = 4094;

    // Holds every storage's writes in memory while it lives (batches nest); the outermost one
    // writes each changed file once at its end. Start-up and exit, where the modules write their
    // settings entry by entry, would otherwise rewrite the whole file for every entry. Writes
    // inside a batch answer true: they are made at its end. GUI thread only.
    class SHELLKIT_API Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

private:
    struct Unregistered {};
    IfPersistentStorage(Unregistered, const char* name);

    bool Write(const char* section, const char* key, const std::string& value);

    std::string name_;
    std::string path_;
    bool registered_ = true;
    // The Global storage made on request follows the user's configuration folder (the
    // environment it was derived from, `environment_`) until a path is set for it.
    bool followsEnvironment_ = false;
    std::string environment_;
};

// The folder that holds the user's settings: the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config) joined with "Norvik Zentrio", created (one level) when
// missing. False when the user's folder cannot be determined.
SHELLKIT_API bool IfGetOptionStorageDirectory(std::string& out);
