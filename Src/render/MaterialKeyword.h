#pragma once
// The keywords with which scripts edit the scene's material parameter blocks: the script
// function Material reads the values a keyword takes and hands them over here.

class qorScene;

// The values a keyword reads after the name and the keyword.
enum class MaterialKeywordValues { kNone, kOneNumber, kFourNumbers, kOneText, kUnknownKeyword };

// Any case.
MaterialKeywordValues GetMaterialKeywordValues(const char* keyword);

// Applies one keyword to the block of that name (any case) with the values it reads: numbers
// for the number keywords, text for the text keywords (null reads as empty). Every keyword but
// "clear" and "reset" needs a name, and creates the block when it does not exist yet.
void ApplyMaterialKeyword(qorScene* scene, const char* name, const char* keyword, const double numbers[4],
                          const char* text);
