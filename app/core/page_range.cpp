#include "app/core/page_range.h"

#include <algorithm>
#include <climits>

namespace {

constexpr char kInvalidRange[] = "Invalid custom pages range!";
constexpr char kSyntaxError[] = "Analysis syntax error,near by '";

bool IsDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only; saturates instead of overflowing.
int ToNumber(std::string_view digits)
{
    long long n = 0;
    for (char c : digits) {
        n = n * 10 + (c - '0');
        if (n > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(n);
}

std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

}  // namespace

void CPageRange::SetSyntaxError(std::string_view near)
{
    m_error = kSyntaxError;
    m_error.append(near);
    m_error += "'";
    if (m_error.size() > kMaxError) {
        // Keep the closing quote; only the quoted text is shortened.
        m_error.resize(kMaxError - 1);
        m_error += "'";
    }
}

bool CPageRange::Classify(Token& token, int maxPage) const
{
    const std::string_view t = token.text;
    if (t.empty() || t.size() > kMaxToken)
        return false;
    const auto clamp = [maxPage](int n) {
        const int m = std::min(n, maxPage);
        return m == 0 ? 1 : m;
    };
    if (IsDigits(t)) {
        const int n = ToNumber(t);
        if (std::min(n, maxPage) < 0)
            return false;
        token.kind = kSingle;
        token.from = token.to = clamp(n);
        return true;
    }
    if (t.size() > 1 && t.front() == '-' && IsDigits(t.substr(1))) {
        const int n = ToNumber(t.substr(1));
        if (std::min(n, maxPage) < 0)
            return false;
        token.kind = kUpTo;
        token.from = 1;
        token.to = clamp(n);
        return true;
    }
    if (t.back() == '-' && IsDigits(t.substr(0, t.size() - 1))) {
        const int n = ToNumber(t.substr(0, t.size() - 1));
        if (std::min(n, maxPage) < 0)
            return false;
        token.kind = kFrom;
        token.from = clamp(n);
        token.to = maxPage;
        return true;
    }
    const auto dash = t.find('-');
    if (dash != std::string_view::npos && dash != 0 && dash != t.size() - 1 && IsDigits(t.substr(0, dash)) &&
        IsDigits(t.substr(dash + 1))) {
        token.kind = kSpan;
        token.from = clamp(ToNumber(t.substr(0, dash)));
        token.to = clamp(ToNumber(t.substr(dash + 1)));
        return true;
    }
    return false;
}

bool CPageRange::IsDuplicate(size_t run, int page) const
{
    for (size_t i = 0; i < run; ++i)
        if (m_tokens[i].from <= page && page <= m_tokens[i].to)
            return true;
    return false;
}

bool CPageRange::Parse(std::string_view text, int maxPage, bool keepDuplicates)
{
    m_tokens.clear();
    m_count = 0;
    m_run = 0;
    m_page = 0;
    m_expanded = false;
    m_error.clear();
    m_keepDuplicates = keepDuplicates;

    if (text.empty()) {
        m_error = kInvalidRange;
        return false;
    }
    text = text.substr(0, kMaxText);

    size_t pos = 0;
    bool any = false;
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view piece = text.substr(pos, comma - pos);
        pos = comma + 1;
        if (piece.empty())
            continue;  // ",," acts as ","
        any = true;
        Token token;
        token.text = std::string(TrimSpaces(piece));
        if (!Classify(token, maxPage)) {
            SetSyntaxError(token.text);
            m_tokens.clear();
            return false;
        }
        m_tokens.push_back(std::move(token));
    }
    if (!any) {
        SetSyntaxError(text);
        return false;
    }

    if (keepDuplicates) {
        for (const Token& t : m_tokens)
            if (t.to >= t.from)
                m_count += static_cast<int64_t>(t.to) - t.from + 1;
    } else {
        // Each page counts once: the size of the union of the runs.
        std::vector<std::pair<int, int>> runs;
        for (const Token& t : m_tokens)
            if (t.to >= t.from)
                runs.emplace_back(t.from, t.to);
        std::sort(runs.begin(), runs.end());
        int64_t end = INT64_MIN;
        for (const auto& [from, to] : runs) {
            const int64_t start = std::max<int64_t>(from, end + 1);
            if (to >= start)
                m_count += to - start + 1;
            end = std::max<int64_t>(end, to);
        }
    }
    if (m_count > 0) {
        m_expanded = true;
        m_page = m_tokens.front().from;
    }
    return true;
}

int CPageRange::GetCount() const
{
    return static_cast<int>(std::min<int64_t>(m_count, INT_MAX));
}

void CPageRange::NextRun()
{
    ++m_run;
    if (m_run < m_tokens.size())
        m_page = m_tokens[m_run].from;
}

int CPageRange::Next()
{
    if (!m_expanded)
        return 0;
    while (m_run < m_tokens.size()) {
        const size_t run = m_run;
        const Token& t = m_tokens[run];
        if (t.to < t.from) {
            NextRun();  // a descending range gives nothing
            continue;
        }
        const int page = m_page;
        if (page == t.to)
            NextRun();  // never step past the run's end, which may be INT_MAX
        else
            ++m_page;
        if (page > 0 && (m_keepDuplicates || !IsDuplicate(run, page)))
            return page;
    }
    return 0;
}
