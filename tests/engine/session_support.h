// Helpers of the session tests: a temporary folder that goes away with the test, fixture paths.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace session_test {

inline std::string Fixture(const std::string& name)
{
    return std::string(TESS_FIXTURE_DIR) + "/" + name;
}

inline std::string Corpus(const std::string& name)
{
    return std::string(TESS_CORPUS_DIR) + "/" + name;
}

inline bool CorpusPresent()
{
    return std::filesystem::is_directory(TESS_CORPUS_DIR);
}

class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tess-session-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, or a path inside it.
    std::string Path(const std::string& inside = "") const
    {
        return inside.empty() ? m_path : m_path + "/" + inside;
    }
    // Names of the files directly inside a folder of it, sorted.
    std::string Listing(const std::string& inside = "") const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Path(inside), ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string out;
        for (const auto& n : names)
            out += (out.empty() ? "" : " ") + n;
        return out;
    }

private:
    std::string m_path;
};

// Points TMPDIR at a folder for the life of the object, then puts back what was there.
class ScopedTmpdir {
public:
    explicit ScopedTmpdir(const std::string& folder)
    {
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTmpdir()
    {
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    ScopedTmpdir(const ScopedTmpdir&) = delete;
    ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

private:
    std::optional<std::string> m_old;
};

}  // namespace session_test
