// Custom page ranges such as "1,3,5-7,-5,9-" turned into page numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One object serves one parse: Parse, then GetCount and Next.
class CPageRange {
public:
    // Only this many bytes of a range text count, as the range field holds.
    static constexpr size_t kMaxText = 255;
    // A token (between commas, blanks trimmed) holds at most this many bytes.
    static constexpr size_t kMaxToken = 51;
    // Error texts are cut to this many bytes.
    static constexpr size_t kMaxError = 255;

    // Tokens, separated by commas (empty pieces are skipped): N, -N (1 to N),
    // N- (N to the last page), A-B. Numbers above maxPage become maxPage and
    // 0 becomes 1. With keepDuplicates false a page appears only at its first
    // place. False on a syntax error, with GetError telling which token.
    bool Parse(std::string_view text, int maxPage, bool keepDuplicates);

    // Pages in the list after a successful parse.
    int GetCount() const;
    // The next page number, or 0 at the end of the list.
    int Next();

    const std::string& GetError() const { return m_error; }

private:
    enum Kind { kSingle = 1, kUpTo = 2, kFrom = 3, kSpan = 4 };
    struct Token {
        std::string text;
        int kind = 0;
        int from = 0;
        int to = 0;
    };

    bool Classify(Token& token, int maxPage) const;
    void SetSyntaxError(std::string_view near);
    bool IsDuplicate(size_t run, int page) const;
    void NextRun();

    // The pages are kept as runs and handed out one by one, so a wide range on a
    // large document costs no memory.
    std::vector<Token> m_tokens;
    bool m_keepDuplicates = true;
    int64_t m_count = 0;
    size_t m_run = 0;   // the run Next reads
    int m_page = 0;     // the page Next gives next, within that run
    bool m_expanded = false;
    std::string m_error;
};
