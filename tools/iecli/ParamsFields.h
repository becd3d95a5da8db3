// Every field of the image parameters by its name, for the subcommands' --set Field=value and for
// printing parameters as Name=value lines: numbers, 0/1 booleans, enumerator names, text, colours as
// R,G,B, lists as lines joined by "|", indexed EXIF values as Name[i].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TIOParamsVals;

namespace iecli {

// Sets one field from "Name=value"; throws std::runtime_error naming the problem for an unknown field
// or a value that does not fit it.
void SetParamsField(TIOParamsVals& Params, const std::string& Assignment);
// Takes every "--set Field=value" pair out of Args and applies them in order.
void ApplySetOptions(std::vector<std::string>& Args, TIOParamsVals& Params);
// Takes every "--set Field=value" pair out of Args, checks it, and returns the assignments for
// SetParamsField once the parameters they belong to exist (after a load).
std::vector<std::string> TakeSetOptions(std::vector<std::string>& Args);
// The names of all fields, in declaration order, and the text of one field's value.
std::vector<std::string> ParamsFieldNames();
std::string GetParamsField(TIOParamsVals& Params, const std::string& Name);
// Prints as Name=value lines the shared fields, the fields of file type FileType's own format and the
// EXIF values that are set.
void PrintParamsOfType(TIOParamsVals& Params, int32_t FileType);

} // namespace iecli
