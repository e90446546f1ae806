// Date and computer-name templates in output file names.
#ifndef BASE_NAME_TEMPLATE_H_
#define BASE_NAME_TEMPLATE_H_

#include <ctime>
#include <string>

/// True when `name` holds a template: separator + "MMDD", "YYMM" or
/// "YYYY", or "COMPUTERNAME".
bool has_name_template(const std::string& name);

/// Expands the template of an output file name. The template starts at
/// the first separator + "MMDD" (else + "YYYY", else + "YYMM"; the
/// separator stays) or else at the first "COMPUTERNAME". From there on,
/// COMPUTERNAME, YYYY, YY, MM, DD, HH/hh ("_" and the hour) and mm are
/// replaced and every other character is dropped; then the text from the
/// first '.' of the whole name is appended again. The date is taken from
/// `utc_time` when an upper-case 'G' follows the template start, else from
/// `local_time`. A name without a template is returned unchanged.
std::string expand_name_template(const std::string& name, const std::tm& local_time,
                                 const std::tm& utc_time, const std::string& computer);

/// Expands the template of `name` in place with the current time and the
/// computer's name (nothing for COMPUTERNAME when the name is unknown).
void expand_name_template(std::string* name);

#endif  // BASE_NAME_TEMPLATE_H_
