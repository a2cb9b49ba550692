#pragma once

#include <string>
#include <vector>

#include <json/json.h>

class ZrJob;
class AuditResultInfo;

// Helpers the job loaders share: the program folder, local names taken from
// a server's reply, the command-line query and the reply's JSON.
namespace fetchagent {

// The folder of the running program with a trailing "/", or the folder a
// test has put in its place.
std::string ProgramFolder();
// Replaces the program folder for the loaders (tests); "" restores it.
void SetProgramFolderForTests(const std::string& folder);

// The job service's address: "domainUrl" of section [Client] in the
// settings file `fileName` of the program folder; "" when it is missing.
std::string ServiceAddress(const char* fileName);

// Whether a name from a server may become a file or folder name: not empty,
// not "." or "..", and without "/" or "\".
bool IsSafeLocalName(const std::string& name);

// Splits the list on the separator: without one a non-empty list is one
// name and an empty list none; otherwise every piece is a name, empty ones
// included ("a??" gives "a" and "").
void SplitNameList(std::string list, const std::string& separator, std::vector<std::string>& names);

// Whether the parameter text holds both "key" and "sign".
bool HasKeyAndSign(const std::string& parameter);
// The text from the first "key" up to, not including, the last character
// (the caller's closing quote).
std::string QueryPart(const std::string& parameter);

// The job service's reply: a JSON object whose "code" is a non-zero integer
// and whose "data", when present, is an object. False for anything else.
bool ParseServiceReply(const std::string& body, Json::Value& data);
// The text of data[key]: "" when it is missing, false when it is not a text.
bool ReadReplyText(const Json::Value& data, const char* key, std::string& out);

// The worker count of a threadCount setting: 5 for a missing, unreadable or
// non-positive value, at most 32.
int WorkerCountSetting(const std::string& text);

// Makes the folder (one level) unless it is there already.
bool MakeFolder(const std::string& path);
// Makes <cache> and <cache>/<id> (one level each). path is the job folder,
// or the folder that could not be made; an id that is no plain name fails.
bool MakeJobFolder(const std::string& cache, const std::string& id, std::string& path);
// The message for a folder that could not be made.
std::string FolderError(const std::string& path);

// Whether the file exists and may be read and written.
bool FileReadWritable(const std::string& path);

// Unpacks a file packed with ZrCompress and loads it as the job's audit
// result. 0 and the new result, 1 when it does not unpack, 2 when it does
// not parse (nothing is left allocated then).
int LoadPackedResult(const std::string& path, ZrJob* job, AuditResultInfo*& result);

}  // namespace fetchagent
