// The field display.
#include "screen/dispfld.h"

#include "screen/attribute.h"

namespace orviks {

// Folds the descriptor's flags into one attribute byte and writes the text with it as a single run
// of cells.
uint8_t field_attribute(const FieldDescriptor& descriptor) {
    uint8_t attribute = kNormalAttribute;
    // With all three flags on, 0x07 becomes 0x70, then 0x78, then 0xF8.
    if (descriptor.is_reverse()) attribute = swap_colours(attribute);
    if (descriptor.is_bold()) attribute |= kIntensityBit;
    if (descriptor.is_blink()) attribute |= kBlinkBit;
    return attribute;
}

void DISPFLD(Console& console, const FieldRequest& request) {
    const FieldDescriptor& descriptor = request.descriptor;
    if (descriptor.is_bell()) console.bell();
    int first_cell = (descriptor.row_number() - 1) * kScreenColumns + descriptor.column_number();
    int length = descriptor.length_number();
    // Two digits can give up to 99, but the text holds 80 bytes; an uncut length would read past
    // the request.
    if (length > FieldRequest::kTextLength) length = FieldRequest::kTextLength;
    // The screen cuts the run at its last cell.
    console.write_cells(first_cell, reinterpret_cast<const uint8_t*>(request.text), length,
                        field_attribute(descriptor));
}

}  // namespace orviks
