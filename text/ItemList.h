#pragma once

#include <cstddef>

// A list for a one-line message, "a, b, c", or "none" while it is empty;
// what does not fit `size` is left out.
struct ItemList {
    char *text;
    std::size_t size;
    std::size_t used;
};

ItemList StartItemList(char *text, std::size_t size);

// One more item, formatted as printf formats it.
__attribute__((format(printf, 2, 3))) void AddItem(ItemList &list, const char *format, ...);
