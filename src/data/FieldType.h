/*
 * Numbers the field types a result column can have, and tells which ones hold numbers: Boolean
 * counts as one, while Date, texts and binary do not.
 */
#pragma once

// Field type numbers as the program's original engine reports them.
enum class FieldType : int {
    SmallInt = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    Boolean = 11,
    Text = 202,
    LongText = 203,
    LongBinary = 205,
};

inline bool IsNumberType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Boolean:
        return true;
    default:
        return false;
    }
}
