#include "app/core/file_list_rows.h"

#include <numeric>
#include <utility>

namespace {

std::vector<int> Identity(int count)
{
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

}  // namespace

std::optional<RowRemoval> PlanRemove(int rowCount, const std::vector<int>& selected, const ConfirmQuestion& confirm)
{
    if (selected.empty())
        return std::nullopt;
    if (selected.size() >= 2 && !(confirm && confirm(kRemoveQuestion)))
        return std::nullopt;
    RowRemoval removal;
    removal.rows = selected;
    if (rowCount > static_cast<int>(selected.size()))
        removal.selectAfter = selected.front() > 0 ? selected.front() - 1 : 0;
    return removal;
}

bool ConfirmClearAll(int rowCount, const ConfirmQuestion& confirm)
{
    return rowCount > 0 && confirm && confirm(kClearQuestion);
}

std::optional<RowMove> PlanMoveUp(int rowCount, const std::vector<int>& selected)
{
    if (selected.empty() || selected.front() <= 0 || selected.back() >= rowCount)
        return std::nullopt;
    RowMove move{Identity(rowCount), {}};
    for (int row : selected) {
        std::swap(move.order[static_cast<size_t>(row)], move.order[static_cast<size_t>(row - 1)]);
        move.selected.push_back(row - 1);
    }
    return move;
}

std::optional<RowMove> PlanMoveDown(int rowCount, const std::vector<int>& selected)
{
    if (selected.empty() || selected.front() < 0 || selected.back() + 1 >= rowCount)
        return std::nullopt;
    RowMove move{Identity(rowCount), {}};
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        std::swap(move.order[static_cast<size_t>(*it)], move.order[static_cast<size_t>(*it + 1)]);
        move.selected.insert(move.selected.begin(), *it + 1);
    }
    return move;
}
