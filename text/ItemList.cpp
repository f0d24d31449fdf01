/*
 * Builds the list in the caller's buffer; `used` stays 0 while it says "none", so the first item
 * overwrites that.
 */
#include "ItemList.h"
#include "Translation.h"

#include <cstdarg>
#include <cstdio>

ItemList StartItemList(char *text, std::size_t size) {
    std::snprintf(text, size, _("none"));
    return {text, size, 0};
}

void AddItem(ItemList &list, const char *format, ...) {
    // vsnprintf returns the length it needed, so an item cut short leaves `used` at or past `size`
    // and ends the list.
    if (list.used >= list.size)
        return;
    if (list.used > 0)
        list.used += std::snprintf(list.text + list.used, list.size - list.used, ", ");
    if (list.used >= list.size)
        return;
    va_list arguments;
    va_start(arguments, format);
    int wrote = std::vsnprintf(list.text + list.used, list.size - list.used, format, arguments);
    va_end(arguments);
    if (wrote > 0)
        list.used += static_cast<std::size_t>(wrote);
}
