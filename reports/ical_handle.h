// Owners of the libical objects the calendar export uses: a component (with
// everything added to it), a text libical made for the caller, and a
// recurrence iterator. Only reports/ includes libical.
#pragma once

#include <libical/ical.h>

#include <memory>
#include <string>

namespace orviks::ical {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct TextFree {
    void operator()(char* text) const { icalmemory_free_buffer(text); }
};
using Text = std::unique_ptr<char, TextFree>;

struct IteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using RecurrenceIterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

// The component serialised by libical: its lines folded, its text escaped,
// every line ended by CR LF.
inline std::string text_of(icalcomponent* component) {
    const Text text(icalcomponent_as_ical_string_r(component));
    return text ? std::string(text.get()) : std::string();
}

}  // namespace orviks::ical
