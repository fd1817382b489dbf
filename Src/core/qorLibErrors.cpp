/*
 * Composes each exception's text once, in the constructor, reading a null file or message as
 * empty; a device failure keeps its numeric code as well.
 */
#include "core/qorLibErrors.h"

#include "core/DXErrorTable.h"

namespace qorLib {

ErrorMessage::ErrorMessage(const char* message, const char* file, int line)
    : m_text(std::string("File name..: ") + (file ? file : "") + "\nLine number: " + std::to_string(line) +
             "\nMessage....: " + (message ? message : "") + "\n") {}

ErrorDXFail::ErrorDXFail(uint32_t code, const char* file, int line)
    : ErrorMessage(DescribeDXError(code), file, line), m_code(code) {}

}  // namespace qorLib
