#pragma once
// Functions added to the file format after its first edition are written with
// a prefix ("_xlfn.", "_xlfn._xlws." for two array functions), so that older
// programs show them as unknown instead of misreading them.
#include <string_view>

namespace quadrell {

// The prefix a function's name takes in a file ("" for none); the name in
// upper case, without any prefix.
std::u16string_view FilePrefix(std::u16string_view name);

}  // namespace quadrell
