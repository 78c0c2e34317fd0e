/*
 * Writes the crash model and its nested parts to a tagged binary stream and reads them back. Each
 * field has a number that must be the same in writeTo and readFrom, and that number, not the
 * member name, identifies it in the data. ExceptionUpload is the outer record and holds the other
 * structures as fields, so a change to a nested type changes the encoded crash as well.
 * Renumbering a field or reusing a number would make data encoded earlier read back wrongly.
 */
#include "ExceptionUpload.h"

namespace exceptionupload {

// buildRecord attaches the report text this way, and the list of repeat times has the same form;
// fileName is what tells the two apart when a repeat is merged.
void Attachment::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(type, 0);
    os.write(fileName, 1);
    os.write(data, 2);
}

void Attachment::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(type, 0, true);
    is.read(fileName, 1, false);
    is.read(data, 2, true);
}

// For crashes built by CrashHandler, other carries the image list, one "name;arch;uuid#" entry per
// image.
void MobileDetail::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(symbol, 0);
    os.write(other, 1);
}

void MobileDetail::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(symbol, 0, true);
    is.read(other, 1, false);
}

void RunInfo::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(battery, 0);
    os.write(cpu, 1);
    os.write(freeMem, 2);
    os.write(freeStorage, 3);
    os.write(freeSDCard, 4);
}

void RunInfo::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(battery, 0, true);
    is.read(cpu, 1, true);
    is.read(freeMem, 2, true);
    is.read(freeStorage, 3, true);
    is.read(freeSDCard, 4, true);
}

// In rows from buildRecord, all repeats qua and other joined by ";", so the three must be changed
// together.
void ContactInfo::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(all, 0);
    os.write(tel, 1);
    os.write(qua, 2);
    os.write(email, 3);
    os.write(comment, 4);
    os.write(other, 5);
}

void ContactInfo::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(all, 0, true);
    is.read(tel, 1, true);
    is.read(qua, 2, true);
    is.read(email, 3, true);
    is.read(comment, 4, true);
    is.read(other, 5, false);
}

void AppInfo::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(processName, 0);
    os.write(cpuArchVersion, 1);
    os.write(processUUID, 2);
}

// Resets the object first, so that a field the stream leaves untouched has its default and not a
// value from an earlier read. The nested types above do no such reset.
void AppInfo::readFrom(analyticsplover::BriskInputStream& is)
{
    *this = AppInfo();
    is.read(processName, 0, false);
    is.read(cpuArchVersion, 1, false);
    is.read(processUUID, 2, false);
}

// Tags run from 0 to 18 without a gap, so a new field should take 19 and be added to readFrom
// under the same number.
void ExceptionUpload::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(exceptionType, 0);
    os.write(excepitonAddress, 1);
    os.write(hash, 2);
    os.write(cashTime, 3);
    os.write(attachmentList, 4);
    os.write(threadName, 5);
    os.write(callStack, 6);
    os.write(causedBy, 7);
    os.write(mobileInfo, 8);
    os.write(runInfo, 9);
    os.write(contactInfo, 10);
    // CrashHandler counts repeats in the row's own count; it does not touch this one.
    os.write(reservedText, 11);
    os.write(appInfoList, 12);
    os.write(count, 13);
    os.write(memo, 14);
    os.write(appArch, 15);
    os.write(appName, 16);
    os.write(appUUID, 17);
    os.write(crashType, 18);
}

// Starts from a fresh object, which also empties attachmentList and appInfoList before they are
// read, so reusing an instance cannot mix two crashes.
void ExceptionUpload::readFrom(analyticsplover::BriskInputStream& is)
{
    *this = ExceptionUpload();
    is.read(exceptionType, 0, true);
    is.read(excepitonAddress, 1, false);
    is.read(hash, 2, false);
    is.read(cashTime, 3, true);
    is.read(attachmentList, 4, true);
    is.read(threadName, 5, false);
    is.read(callStack, 6, false);
    is.read(causedBy, 7, false);
    is.read(mobileInfo, 8, false);
    is.read(runInfo, 9, false);
    is.read(contactInfo, 10, false);
    is.read(reservedText, 11, false);
    is.read(appInfoList, 12, false);
    is.read(count, 13, false);
    is.read(memo, 14, false);
    is.read(appArch, 15, false);
    is.read(appName, 16, false);
    is.read(appUUID, 17, false);
    is.read(crashType, 18, false);
}

} // namespace exceptionupload
