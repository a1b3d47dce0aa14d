// The file list's row commands without a window: which rows Remove deletes
// and what is selected afterwards, how Up and Down reorder the rows, and the
// questions they ask. The page applies a plan to its list control and to its
// records alike, so the two stay in step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kRemoveQuestion = "Are you sure to delete selected item(s)?";
inline constexpr const char* kClearQuestion = "Are you sure to clear all items?";

// Asks the user; true means OK.
using ConfirmQuestion = std::function<bool(const std::string& question)>;

struct RowRemoval {
    std::vector<int> rows;  // ascending
    int selectAfter = -1;   // the row to select afterwards; -1 when none is left
};

// Remove over the selected rows (ascending): nothing without a selection or
// when the question (asked for two rows or more) is not answered with OK.
std::optional<RowRemoval> PlanRemove(int rowCount, const std::vector<int>& selected, const ConfirmQuestion& confirm);

// Clear All: true when there are rows and the user said OK.
bool ConfirmClearAll(int rowCount, const ConfirmQuestion& confirm);

struct RowMove {
    std::vector<int> order;     // order[i]: the old index of the row now at i
    std::vector<int> selected;  // the moved rows' new indices, ascending
};

// Up and Down over the selected rows (ascending): selected rows move one
// place as a block; nothing moves when row 0 (Up) or the last row (Down) is
// among them.
std::optional<RowMove> PlanMoveUp(int rowCount, const std::vector<int>& selected);
std::optional<RowMove> PlanMoveDown(int rowCount, const std::vector<int>& selected);

template <typename T>
void ApplyRowOrder(std::vector<T>& rows, const std::vector<int>& order)
{
    std::vector<T> moved;
    moved.reserve(order.size());
    for (int from : order)
        moved.push_back(std::move(rows[static_cast<size_t>(from)]));
    rows = std::move(moved);
}

template <typename T>
void RemoveRows(std::vector<T>& rows, const std::vector<int>& ascending)
{
    for (auto it = ascending.rbegin(); it != ascending.rend(); ++it)
        rows.erase(rows.begin() + *it);
}
