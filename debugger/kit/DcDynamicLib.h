#pragma once
#include <cstdint>
#include <memory>
#include <string>

// Binds one run-time library: loads the file, resolves its one entry, calls it once, keeps the
// table of C functions it returns and checks the table's version pair against what the caller
// was built for. Every failure is a status word; only a version refusal tells the user.
enum class DcVersionPolicy : int {
    Exact = 0,             // the major and minor versions must match
    AcceptOlderMajor = 1,  // an older major version is taken too
    AcceptNewerMajor = 2,  // a newer major version is taken too
};

class DcDynamicLibHelper {
public:
    DcDynamicLibHelper();
    virtual ~DcDynamicLibHelper();
    DcDynamicLibHelper(const DcDynamicLibHelper&) = delete;
    DcDynamicLibHelper& operator=(const DcDynamicLibHelper&) = delete;

    virtual const char* EntryName() const = 0;
    virtual std::uint32_t ExpectedMajor() const = 0;
    virtual std::uint32_t ExpectedMinor() const = 0;
    virtual std::uint32_t ActualMajor() const = 0;
    virtual std::uint32_t ActualMinor() const = 0;

    // 0, or 0xffff (no path), 0xfff6 (cannot load), 0xfff5 (no such entry). A loaded binding
    // answers 0 at once without loading again.
    std::uint16_t Load(const char* path, const char* entryName);
    const void* GetTable() const;
    bool IsLoaded() const;
    const std::string& Path() const;
    // Frees the library; the path and the table pointer stay as they are.
    void Unload();
    // 0, or 0xfff3 after the user was told why.
    std::uint16_t CheckVersion(DcVersionPolicy policy);
    // Tells the user that the library at `path` has the wrong version.
    static void ReportVersionError(const std::string& text, const std::string& path, std::uint32_t expected,
                                   std::uint32_t actual, const char* entryName);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A binding with a typed table, set by its owner after a successful load.
template <typename T>
class DcDynamicLib : public DcDynamicLibHelper {
public:
    const T* table = nullptr;

    std::uint16_t LoadAndCheck(const char* path, DcVersionPolicy policy) {
        const std::uint16_t status = Load(path, EntryName());
        if (status != 0) return status;
        table = static_cast<const T*>(GetTable());
        return CheckVersion(policy);
    }
};

// Texts of the version refusal; each library carries them in its own resources.
inline constexpr unsigned kDcVersionMessageId = 21573;
inline constexpr unsigned kDcMinorVersionTextId = 21574;
inline constexpr unsigned kDcMajorVersionTextId = 21575;
