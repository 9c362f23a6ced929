#include "backend/api/json.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <unordered_set>

namespace pk::backend {
namespace {

// Being noreturn lets callers test, call this and then use the value without an else branch.
// `what` is the path of the member and `problem` completes the sentence, as in: "amount" is
// missing.
[[noreturn]] void Invalid(std::string_view what, std::string_view problem) {
    throw ApiError(ErrorCode::InvalidParameters, std::string(what) + " " + std::string(problem));
}

// Reads the members of one JSON object with checks; every failure names the member's path.
class Reader {
  public:
    // Refusing anything but an object here means the lookups below can call find and items without
    // testing the type again. An empty path stands for the body itself.
    Reader(const Json& j, std::string path) : j_(j), path_(std::move(path)) {
        if (!j_.is_object()) Invalid(Where(), "must be a JSON object");
    }

    // An explicit null counts as absent, so {"createAccount": null} takes the same fallback as
    // leaving the member out. The pointer refers into the JSON value and is valid only as long as
    // that value is.
    const Json* Find(const char* key) const {
        auto it = j_.find(key);
        // The conditional applies to the whole "or", and the end test must come first because the
        // end iterator may not be dereferenced.
        return it == j_.end() || it->is_null() ? nullptr : &*it;
    }

    // Built on Find, so a member that is present but null is also reported as missing.
    const Json& Need(const char* key) const {
        const Json* v = Find(key);
        if (!v) Invalid(Path(key), "is missing");
        return *v;
    }

    std::string Text(const char* key, size_t minChars, size_t maxChars) const {
        return CheckedText(Path(key), Need(key), minChars, maxChars);
    }

    // An absent member and an empty string give the same result. Callers that must tell them apart
    // ask Find first.
    std::string OptionalText(const char* key, size_t maxChars) const {
        const Json* v = Find(key);
        return v ? CheckedText(Path(key), *v, 0, maxChars) : std::string();
    }

    std::string Code(const char* key) const {
        const Json& v = Need(key);
        // The type is tested before get_ref, which would otherwise throw the JSON library's own
        // exception instead of an ApiError.
        if (!v.is_string()) Invalid(Path(key), "must be a string");
        CheckCurrencyCode(Path(key), v.get_ref<const std::string&>());
        return v.get<std::string>();
    }

    // There is no conversion: 0, 1 and "true" are refused, and the fallback applies only to an
    // absent or null member.
    bool Bool(const char* key, bool fallback) const {
        const Json* v = Find(key);
        if (!v) return fallback;
        if (!v->is_boolean()) Invalid(Path(key), "must be true or false");
        return v->get<bool>();
    }

    int64_t Int(const char* key, int64_t min, int64_t max) const {
        return CheckedInt(Path(key), Need(key), min, max);
    }

    int64_t OptionalInt(const char* key, int64_t min, int64_t max, int64_t fallback) const {
        const Json* v = Find(key);
        return v ? CheckedInt(Path(key), *v, min, max) : fallback;
    }

    // Checks the container and its length only; callers check the elements. An absent optional
    // array yields a static empty one, so the returned reference stays valid and callers can loop
    // without a null test.
    const Json& Array(const char* key, size_t maxItems, bool required = true) const {
        static const Json kEmpty = Json::array();
        const Json* v = required ? &Need(key) : Find(key);
        if (!v) return kEmpty;
        if (!v->is_array()) Invalid(Path(key), "must be an array");
        if (v->size() > maxItems) {
            Invalid(Path(key), "has " + std::to_string(v->size()) + " entries; at most " +
                                   std::to_string(maxItems) + " are allowed");
        }
        return *v;
    }

    // The counterpart of Array for name-to-value maps: the member count is limited here, while
    // names and values are left to the caller.
    const Json& Object(const char* key, size_t maxMembers, bool required = true) const {
        static const Json kEmpty = Json::object();
        const Json* v = required ? &Need(key) : Find(key);
        if (!v) return kEmpty;
        if (!v->is_object()) Invalid(Path(key), "must be a JSON object");
        if (v->size() > maxMembers) {
            Invalid(Path(key), "has " + std::to_string(v->size()) + " members; at most " +
                                   std::to_string(maxMembers) + " are allowed");
        }
        return *v;
    }

    // For requests: a member not in `known` is refused, so a misspelt or newer member is never
    // silently dropped (a dropped "requestId" would let a retry charge twice).
    void Only(std::initializer_list<std::string_view> known) const {
        // Walks the raw members rather than using Find, so an unknown member is refused even when
        // its value is null.
        for (auto& [key, value] : j_.items()) {
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                Invalid(Path(key), "is not a member of this request");
            }
        }
    }

    // A top-level member is shown in quotes, as "amount"; a nested one is appended to the path, so
    // key name under objects[2] gives objects[2].name.
    std::string Path(const std::string& key) const {
        return path_.empty() ? "\"" + key + "\"" : path_ + "." + key;
    }
    std::string Where() const { return path_.empty() ? "the body" : path_; }

    static std::string CheckedText(const std::string& path, const Json& v, size_t minChars,
                                   size_t maxChars) {
        if (!v.is_string()) Invalid(path, "must be a string");
        const auto& s = v.get_ref<const std::string&>();
        // The type test above has to come first, since CheckText works on the string's bytes. Its
        // length limits count code points.
        CheckText(path, s, minChars, maxChars);
        return s;
    }

    // Needs a max of zero or more, because max is cast to unsigned below; a negative one would
    // turn into a huge limit.
    static int64_t CheckedInt(const std::string& path, const Json& v, int64_t min, int64_t max) {
        std::string range =
            "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        // Non-negative numbers arrive unsigned: they too must meet the minimum.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(max)) {
            Invalid(path, range);
        }
        // True for signed and unsigned integers but not for floating-point numbers, so 5.0 is
        // refused although its value is whole.
        if (!v.is_number_integer()) Invalid(path, range);
        int64_t n = v.get<int64_t>();
        if (n < min || n > max) Invalid(path, range);
        return n;
    }

  private:
    // Not owned: the JSON value must outlive the Reader and any reference or pointer obtained
    // through it.
    const Json& j_;
    std::string path_;
};

// Positions count from zero, so the third entry of objects is objects[2].
std::string Index(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// A map of currency code to a whole number in 0..kMaxAmount.
std::map<std::string, int64_t> ReadAmounts(const Reader& r, const char* key, size_t maxMembers,
                                           bool required) {
    std::map<std::string, int64_t> out;
    // An absent optional member arrives as an empty object, so the loop does nothing and the
    // result is an empty map.
    for (auto& [code, amount] : r.Object(key, maxMembers, required).items()) {
        std::string path = r.Path(key) + "." + code;
        CheckCurrencyCode(path, code);
        out[code] = Reader::CheckedInt(path, amount, 0, limits::kMaxAmount);
    }
    return out;
}

Json AmountsJson(const std::map<std::string, int64_t>& amounts) {
    // Starting from an explicit object makes an empty map serialize as {}. A default-constructed
    // value would be null, which Reader treats as a missing member.
    Json j = Json::object();
    for (auto& [code, amount] : amounts)
        j[code] = amount;
    return j;
}

// `identifier` is the one member that differs between the login requests. It is only admitted
// here; the caller reads it afterwards, with its own length limit. `out` binds to the LoginOptions
// base of the caller's request.
void ReadLoginOptions(const Reader& r, LoginOptions& out, const char* identifier) {
    r.Only({"titleId", "createAccount", "getDisplayName", identifier});
    out.titleId = r.Text("titleId", 1, limits::kTitleIdChars);
    out.createAccount = r.Bool("createAccount", false);
    out.getDisplayName = r.Bool("getDisplayName", false);
}

Json LoginOptionsJson(const LoginOptions& o) {
    // Each inner list is a pair that begins with a string, which is what makes the JSON library
    // build an object rather than an array. The login writers add their identifier to this result.
    return Json{{"titleId", o.titleId},
                {"createAccount", o.createAccount},
                {"getDisplayName", o.getDisplayName}};
}

// The nested FromJson roots its own paths at entity, so a failure names entity.id or entity.type.
// Unknown members inside the entity are ignored, which suits answers.
EntityKey ReadEntity(const Reader& r) {
    EntityKey key;
    FromJson(r.Need("entity"), key);
    return key;
}

// The entity of a request, which names only its id and type.
EntityKey ReadRequestEntity(const Reader& r) {
    // The strict check is a separate step because the EntityKey reader is shared with answers,
    // which must tolerate extra members.
    Reader(r.Need("entity"), "entity").Only({"id", "type"});
    return ReadEntity(r);
}

}  // namespace

// The lead byte tells how many continuation bytes follow, and each of those adds six bits to the
// code point. For E2 82 AC, extra is 2 and cp goes from 0x2 to 0x82 to 0x20AC, which is at least
// the 0x800 required of a three-byte form.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // Reached for a continuation byte with no lead byte before it (80..BF) and for F8..FF,
            // which start no UTF-8 sequence.
            return false;
        }
        // i + extra is the index of the last continuation byte, so a sequence cut off by the end
        // of the text is refused before the loop reads past it. With size 3, i 1 and extra 2, the
        // test is 3 >= 3.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of continuation bytes. C0 AF decodes to 0x2F, below the
        // 0x80 needed for two bytes, and fails as overlong; F4 90 80 80 decodes to 0x110000 and
        // fails as too large.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Counts the bytes that are not continuation bytes, so C3 A9 61 counts as 2. The result is
// meaningful only for valid UTF-8, which is why CheckText validates first.
size_t CodePointCount(std::string_view s) {
    size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

// Tab and line breaks count as control characters too. In valid UTF-8 the byte C2 occurs only as a
// lead byte, so looking at the byte after it is enough: C2 85 is a control character, C2 A9 is
// not.
bool HasControlCharacter(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080..U+009F are encoded C2 80..C2 9F.
        if (c == 0xC2 && i + 1 < s.size()) {
            auto next = static_cast<unsigned char>(s[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

void CheckText(std::string_view what, std::string_view value, size_t minChars, size_t maxChars) {
    // This test must stay first: the control character scan and the code point count below both
    // rely on well-formed UTF-8.
    if (!IsValidUtf8(value)) Invalid(what, "is not valid UTF-8 text");
    if (HasControlCharacter(value)) Invalid(what, "must not contain control characters");
    size_t n = CodePointCount(value);
    if (n < minChars || n > maxChars) {
        Invalid(what, minChars == 0 ? "must be at most " + std::to_string(maxChars) + " characters"
                                    : "must be " + std::to_string(minChars) + " to " +
                                          std::to_string(maxChars) + " characters");
    }
}

std::string PrintableText(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        if (u > 0x20 && u < 0x7f && u != '%') {
            out.push_back(c);
        } else {
            out += {'%', kHex[u >> 4], kHex[u & 15]};
        }
    }
    return out;
}

void CheckCurrencyCode(std::string_view what, std::string_view code) {
    // The size is in bytes, which equals characters here because the loop admits only ASCII. Empty
    // text needs its own test, since the loop would not reject it. Lower case is refused, not
    // converted.
    bool ok = !code.empty() && code.size() <= 8;
    for (char c : code)
        ok = ok && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    if (!ok) Invalid(what, "must be a currency code of 1 to 8 characters A-Z or 0-9");
}

Json ParseObject(std::string_view text) {
    // The JSON reader stops at a NUL byte; nothing in valid JSON text is one, so a body with
    // one is refused rather than read only up to it.
    if (text.find('\0') != std::string_view::npos) Invalid("the body", "contains a NUL byte");
    if (JsonNestingDepth(text) > limits::kJsonDepth) {
        Invalid("the body",
                "is nested deeper than " + std::to_string(limits::kJsonDepth) + " levels");
    }
    // The reader keeps the last of a member given twice; what a request means must not hang
    // on which copy a reader keeps, so such a body is refused.
    std::vector<std::unordered_set<std::string>> keys;
    std::string repeated;
    auto noRepeats = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            keys.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            keys.pop_back();
        } else if (event == Json::parse_event_t::key && !keys.empty() &&
                   !keys.back().insert(parsed.get<std::string>()).second && repeated.empty()) {
            repeated = parsed.get<std::string>();
        }
        return true;
    };
    Json j = Json::parse(text.begin(), text.end(), noRepeats, /*allow_exceptions=*/false);
    if (j.is_discarded()) Invalid("the body", "is not valid JSON");
    if (!repeated.empty()) {
        Invalid("the body", "gives the member \"" + PrintableText(repeated) + "\" more than once");
    }
    if (!j.is_object()) Invalid("the body", "must be a JSON object");
    return j;
}

// --- EntityKey

Json ToJson(const EntityKey& v) {
    return Json{{"id", v.id}, {"type", v.type}};
}
// Used for entities nested in other messages, hence the fixed path. Length limits are the only
// checks on id and type here.
void FromJson(const Json& j, EntityKey& out) {
    Reader r(j, "entity");
    out.id = r.Text("id", 1, limits::kNameChars);
    out.type = r.Text("type", 1, limits::kNameChars);
}

// --- Logins

Json ToJson(const LoginWithCustomIdRequest& v) {
    Json j = LoginOptionsJson(v);
    j["customId"] = v.customId;
    return j;
}
// The login readers share this shape: the common options first, which also refuses unknown
// members, then the identifier that sets the request apart.
void FromJson(const Json& j, LoginWithCustomIdRequest& out) {
    Reader r(j, "");
    ReadLoginOptions(r, out, "customId");
    out.customId = r.Text("customId", 1, limits::kIdentifierChars);
}

Json ToJson(const LoginWithDeviceIdRequest& v) {
    Json j = LoginOptionsJson(v);
    j["deviceId"] = v.deviceId;
    return j;
}
void FromJson(const Json& j, LoginWithDeviceIdRequest& out) {
    Reader r(j, "");
    ReadLoginOptions(r, out, "deviceId");
    out.deviceId = r.Text("deviceId", 1, limits::kIdentifierChars);
}

Json ToJson(const LoginWithGamesAuthCodeRequest& v) {
    Json j = LoginOptionsJson(v);
    j["authCode"] = v.authCode;
    return j;
}
void FromJson(const Json& j, LoginWithGamesAuthCodeRequest& out) {
    Reader r(j, "");
    ReadLoginOptions(r, out, "authCode");
    out.authCode = r.Text("authCode", 1, limits::kAuthCodeChars);
}

Json ToJson(const LoginAnswer& v) {
    Json j{{"accountId", v.accountId},
           {"sessionToken", v.sessionToken},
           {"sessionExpiresAt", v.sessionExpiresAt},
           {"entity", ToJson(v.entity)},
           {"newlyCreated", v.newlyCreated}};
    // An unset name is left out instead of being written as null or as an empty string.
    if (v.displayName) j["displayName"] = *v.displayName;
    return j;
}
void FromJson(const Json& j, LoginAnswer& out) {
    Reader r(j, "");
    out.accountId = r.Text("accountId", 1, limits::kNameChars);
    out.sessionToken = r.Text("sessionToken", 1, limits::kNameChars * 2);
    out.sessionExpiresAt = r.Int("sessionExpiresAt", 0, INT64_MAX);
    out.entity = ReadEntity(r);
    out.newlyCreated = r.Bool("newlyCreated", false);
    // Find is asked first because OptionalText returns an empty string for an absent member, which
    // would set the optional instead of leaving it unset.
    if (r.Find("displayName")) out.displayName = r.OptionalText("displayName", 64);
}

// --- Display name

Json ToJson(const UpdateDisplayNameRequest& v) {
    return Json{{"displayName", v.displayName}};
}
void FromJson(const Json& j, UpdateDisplayNameRequest& out) {
    Reader r(j, "");
    r.Only({"displayName"});
    const Json& v = r.Need("displayName");
    // The display name rules (and their error codes) belong to the service; here only the type.
    if (!v.is_string()) Invalid(r.Path("displayName"), "must be a string");
    // size() counts bytes, so this is a coarse bound on the input and not a character limit. Empty
    // text, control characters and malformed UTF-8 are not refused here.
    if (v.get_ref<const std::string&>().size() > limits::kDisplayNameBytes) {
        Invalid(r.Path("displayName"), "is too long");
    }
    out.displayName = v.get<std::string>();
}

Json ToJson(const UpdateDisplayNameAnswer& v) {
    return Json{{"displayName", v.displayName}};
}
void FromJson(const Json& j, UpdateDisplayNameAnswer& out) {
    out.displayName = Reader(j, "").Text("displayName", 1, 64);
}

// --- Stored objects

Json ToJson(const GetObjectsRequest& v) {
    return Json{{"entity", ToJson(v.entity)}};
}
void FromJson(const Json& j, GetObjectsRequest& out) {
    Reader r(j, "");
    r.Only({"entity"});
    out.entity = ReadRequestEntity(r);
}

Json ToJson(const GetObjectsAnswer& v) {
    Json objects = Json::object();
    for (auto& [name, data] : v.objects)
        objects[name] = data;
    return Json{{"entity", ToJson(v.entity)}, {"objects", objects}};
}
void FromJson(const Json& j, GetObjectsAnswer& out) {
    Reader r(j, "");
    out.entity = ReadEntity(r);
    // Object names are the keys here, unlike in SetObjectsRequest, and the data is copied as it
    // stands, whatever its JSON type.
    for (auto& [name, data] : r.Object("objects", limits::kObjectsPerEntity).items()) {
        CheckText(r.Path("objects"), name, 1, limits::kNameChars);
        out.objects[name] = data;
    }
}

Json ToJson(const SetObjectsRequest& v) {
    // A list of name and data pairs keeps the order of the objects and lets the reader detect a
    // repeated name.
    Json objects = Json::array();
    for (auto& o : v.objects)
        objects.push_back(Json{{"name", o.name}, {"data", o.data}});
    return Json{{"entity", ToJson(v.entity)}, {"objects", objects}};
}
void FromJson(const Json& j, SetObjectsRequest& out) {
    Reader r(j, "");
    r.Only({"entity", "objects"});
    out.entity = ReadRequestEntity(r);
    const Json& list = r.Array("objects", limits::kObjectsPerRequest);
    if (list.empty()) Invalid(r.Path("objects"), "must hold at least one object");
    std::set<std::string> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        // Building the Reader also refuses an entry that is not an object, and its path makes
        // later failures name the entry, as in objects[0].data.
        Reader o(list[i], Index("objects", i));
        o.Only({"name", "data"});
        StoredObject object;
        object.name = o.Text("name", 1, limits::kNameChars);
        // Need refuses null, so null cannot be sent as an object's data; false, 0, "" and [] all
        // pass.
        object.data = o.Need("data");
        // The limit applies to the compact serialized form, not to the bytes received. The 8 bytes
        // {"a": 1} count as 7, because the space is not written back.
        size_t bytes = object.data.dump().size();
        if (bytes > limits::kObjectBytes) {
            Invalid(o.Path("data"), "is " + std::to_string(bytes) + " bytes; at most " +
                                        std::to_string(limits::kObjectBytes) + " are allowed");
        }
        // insert reports false for a name already seen. Without this, one request could carry two
        // values for the same object.
        if (!seen.insert(object.name).second) {
            Invalid(o.Path("name"), "repeats the name \"" + object.name + "\"");
        }
        // The move comes last because the size check, the duplicate check and their messages still
        // need the object.
        out.objects.push_back(std::move(object));
    }
}

Json ToJson(const SetObjectsAnswer&) {
    // The body is {} and not null, because ParseObject accepts only an object.
    return Json::object();
}
void FromJson(const Json& j, SetObjectsAnswer&) {
    // The temporary Reader is built only for its constructor, which throws unless the value is an
    // object. Members are ignored.
    Reader(j, "");
}

// --- Statistics

Json ToJson(const Statistic& v) {
    return Json{{"name", v.name}, {"value", v.value}};
}
void FromJson(const Json& j, Statistic& out) {
    Reader r(j, "statistic");
    out.name = r.Text("name", 1, limits::kNameChars);
    // The range check makes the narrowing cast lossless.
    out.value = static_cast<int32_t>(r.Int("value", INT32_MIN, INT32_MAX));
}

namespace {
Json StatisticsJson(const std::vector<Statistic>& list) {
    Json j = Json::array();
    for (auto& s : list)
        j.push_back(ToJson(s));
    return j;
}
// request: names must not repeat and entries hold only a name and a value.
std::vector<Statistic> ReadStatistics(const Reader& r, const char* key, bool request) {
    // Does not go through the Statistic reader, so that failures can name the position in the list
    // and requests can refuse extra members.
    std::vector<Statistic> out;
    std::set<std::string> seen;
    const Json& list = r.Array(key, limits::kStatisticsPerRequest);
    for (size_t i = 0; i < list.size(); ++i) {
        Reader s(list[i], Index(key, i));
        if (request) s.Only({"name", "value"});
        Statistic stat{s.Text("name", 1, limits::kNameChars),
                       static_cast<int32_t>(s.Int("value", INT32_MIN, INT32_MAX))};
        // Names are recorded only for requests. In an answer a repeated name is kept as a second
        // entry.
        if (request && !seen.insert(stat.name).second) {
            Invalid(s.Path("name"), "repeats the name \"" + stat.name + "\"");
        }
        out.push_back(std::move(stat));
    }
    return out;
}
// The list is optional, and an absent one gives the same empty result as []. Repeated names are
// passed on unchanged.
std::vector<std::string> ReadNames(const Reader& r, const char* key, size_t maxItems) {
    std::vector<std::string> out;
    const Json& list = r.Array(key, maxItems, false);
    for (size_t i = 0; i < list.size(); ++i) {
        out.push_back(Reader::CheckedText(Index(r.Path(key), i), list[i], 1, limits::kNameChars));
    }
    return out;
}
}  // namespace

Json ToJson(const GetStatisticsRequest& v) {
    return Json{{"names", v.names}};
}
void FromJson(const Json& j, GetStatisticsRequest& out) {
    Reader r(j, "");
    r.Only({"names"});
    out.names = ReadNames(r, "names", limits::kStatisticsPerRequest);
}

Json ToJson(const GetStatisticsAnswer& v) {
    return Json{{"statistics", StatisticsJson(v.statistics)}};
}
void FromJson(const Json& j, GetStatisticsAnswer& out) {
    out.statistics = ReadStatistics(Reader(j, ""), "statistics", false);
}

Json ToJson(const UpdateStatisticsRequest& v) {
    return Json{{"statistics", StatisticsJson(v.statistics)}};
}
void FromJson(const Json& j, UpdateStatisticsRequest& out) {
    Reader r(j, "");
    r.Only({"statistics"});
    out.statistics = ReadStatistics(r, "statistics", true);
    // ReadStatistics accepts an empty list, which is fine for an answer; an update with nothing to
    // update is refused here.
    if (out.statistics.empty()) Invalid(r.Path("statistics"), "must hold at least one entry");
}

Json ToJson(const UpdateStatisticsAnswer&) {
    return Json::object();
}
void FromJson(const Json& j, UpdateStatisticsAnswer&) {
    Reader(j, "");
}

// --- Currency

Json ToJson(const GetInventoryRequest&) {
    return Json::object();
}
void FromJson(const Json& j, GetInventoryRequest&) {
    // An empty list of known members means that any member at all is refused, so the body must be
    // {}.
    Reader(j, "").Only({});
}

Json ToJson(const GetInventoryAnswer& v) {
    return Json{{"currencies", AmountsJson(v.currencies)}};
}
void FromJson(const Json& j, GetInventoryAnswer& out) {
    // The currencies member is required in this answer, unlike the balances of the purchase and
    // receipt answers, which may be absent.
    out.currencies = ReadAmounts(Reader(j, ""), "currencies", 64, true);
}

namespace {

// An optional request id: 16 to 64 letters, digits, - and _; empty when absent.
std::string ReadRequestId(const Reader& r) {
    if (!r.Find("requestId")) return {};
    std::string id = r.Text("requestId", limits::kRequestIdMinChars, limits::kRequestIdMaxChars);
    bool plain = std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-' || c == '_';
    });
    if (!plain) Invalid(r.Path("requestId"), "may hold only letters, digits, - and _");
    return id;
}

}  // namespace

Json ToJson(const SubtractCurrencyRequest& v) {
    Json j{{"currency", v.currency}, {"amount", v.amount}};
    if (!v.requestId.empty()) j["requestId"] = v.requestId;
    return j;
}
void FromJson(const Json& j, SubtractCurrencyRequest& out) {
    Reader r(j, "");
    r.Only({"currency", "amount", "requestId"});
    out.currency = r.Code("currency");
    // As a grant: a subtraction of nothing is no purchase.
    out.amount = r.Int("amount", 1, limits::kMaxAmount);
    out.requestId = ReadRequestId(r);
}

Json ToJson(const SubtractCurrencyAnswer& v) {
    return Json{{"currency", v.currency}, {"balance", v.balance}};
}
void FromJson(const Json& j, SubtractCurrencyAnswer& out) {
    Reader r(j, "");
    out.currency = r.Code("currency");
    out.balance = r.Int("balance", 0, limits::kMaxAmount);
}

// --- Title data and catalog

Json ToJson(const GetTitleDataRequest& v) {
    return Json{{"keys", v.keys}};
}
void FromJson(const Json& j, GetTitleDataRequest& out) {
    Reader r(j, "");
    r.Only({"keys"});
    out.keys = ReadNames(r, "keys", limits::kTitleDataKeys);
}

namespace {
Json TextMapJson(const std::map<std::string, std::string>& m) {
    Json j = Json::object();
    for (auto& [k, v] : m)
        j[k] = v;
    return j;
}
// Keys are checked as text, but values only for type and size in bytes, so a value may contain
// line breaks and other control characters.
std::map<std::string, std::string> ReadTextMap(const Reader& r, const char* key) {
    std::map<std::string, std::string> out;
    for (auto& [k, v] : r.Object(key, limits::kTitleDataKeys).items()) {
        std::string path = r.Path(key) + "." + k;
        CheckText(r.Path(key) + " key", k, 1, limits::kNameChars);
        if (!v.is_string()) Invalid(path, "must be a string");
        // get_ref looks at the string in place, so an oversized value is refused before it is
        // copied.
        if (v.get_ref<const std::string&>().size() > limits::kTitleDataValueBytes) {
            Invalid(path,
                    "is larger than " + std::to_string(limits::kTitleDataValueBytes) + " bytes");
        }
        out[k] = v.get<std::string>();
    }
    return out;
}
}  // namespace

Json ToJson(const GetTitleDataAnswer& v) {
    return Json{{"data", TextMapJson(v.data)}};
}
void FromJson(const Json& j, GetTitleDataAnswer& out) {
    out.data = ReadTextMap(Reader(j, ""), "data");
}

Json ToJson(const CatalogItem& v) {
    return Json{{"itemId", v.itemId},
                {"displayName", v.displayName},
                {"prices", AmountsJson(v.prices)},
                {"grants", AmountsJson(v.grants)}};
}
// Only itemId is required. Absent prices or grants become empty maps, and an absent displayName
// becomes an empty string.
void FromJson(const Json& j, CatalogItem& out) {
    Reader r(j, "item");
    out.itemId = r.Text("itemId", 1, limits::kNameChars);
    out.displayName = r.OptionalText("displayName", 128);
    out.prices = ReadAmounts(r, "prices", limits::kCurrenciesPerItem, false);
    out.grants = ReadAmounts(r, "grants", limits::kCurrenciesPerItem, false);
}

namespace {
Json ItemsJson(const std::vector<CatalogItem>& items) {
    Json j = Json::array();
    for (auto& item : items)
        j.push_back(ToJson(item));
    return j;
}
// request: each item holds only the members of a catalog item.
std::vector<CatalogItem> ReadItems(const Reader& r, bool request) {
    std::vector<CatalogItem> out;
    std::set<std::string> seen;
    const Json& list = r.Array("items", limits::kCatalogItems);
    for (size_t i = 0; i < list.size(); ++i) {
        // The CatalogItem reader ignores unknown members, so the strict check for requests has to
        // happen here, before it runs.
        if (request) {
            Reader(list[i], Index("items", i)).Only({"itemId", "displayName", "prices", "grants"});
        }
        CatalogItem item = FromJsonAs<CatalogItem>(list[i]);
        // Repeated ids are refused in answers as well as in requests, so the result holds each
        // itemId once.
        if (!seen.insert(item.itemId).second) {
            Invalid(Index("items", i), "repeats the item \"" + item.itemId + "\"");
        }
        out.push_back(std::move(item));
    }
    return out;
}
}  // namespace

Json ToJson(const GetCatalogRequest&) {
    return Json::object();
}
void FromJson(const Json& j, GetCatalogRequest&) {
    Reader(j, "").Only({});
}

Json ToJson(const GetCatalogAnswer& v) {
    return Json{{"items", ItemsJson(v.items)}};
}
void FromJson(const Json& j, GetCatalogAnswer& out) {
    out.items = ReadItems(Reader(j, ""), false);
}

// --- Purchases

Json ToJson(const PurchaseItemRequest& v) {
    Json j{{"itemId", v.itemId}, {"currency", v.currency}, {"price", v.price}};
    if (!v.requestId.empty()) j["requestId"] = v.requestId;
    return j;
}
void FromJson(const Json& j, PurchaseItemRequest& out) {
    Reader r(j, "");
    r.Only({"itemId", "currency", "price", "requestId"});
    out.itemId = r.Text("itemId", 1, limits::kNameChars);
    out.currency = r.Code("currency");
    out.price = r.Int("price", 0, limits::kMaxAmount);
    out.requestId = ReadRequestId(r);
}

Json ToJson(const PurchaseItemAnswer& v) {
    return Json{{"itemId", v.itemId}, {"balances", AmountsJson(v.balances)}};
}
void FromJson(const Json& j, PurchaseItemAnswer& out) {
    Reader r(j, "");
    out.itemId = r.Text("itemId", 1, limits::kNameChars);
    // An absent balances member gives an empty map, so callers cannot tell it from a map sent
    // empty.
    out.balances = ReadAmounts(r, "balances", 64, false);
}

Json ToJson(const ValidateReceiptRequest& v) {
    return Json{{"currencyCode", v.currencyCode},
                {"purchasePrice", v.purchasePrice},
                {"receiptJson", v.receiptJson},
                {"signature", v.signature}};
}
void FromJson(const Json& j, ValidateReceiptRequest& out) {
    Reader r(j, "");
    r.Only({"currencyCode", "purchasePrice", "receiptJson", "signature"});
    out.currencyCode = r.Code("currencyCode");
    // The range is wider than that of currency amounts: up to 4294967295 here, against 2147483647
    // for kMaxAmount.
    out.purchasePrice = r.Int("purchasePrice", 0, UINT32_MAX);
    // Text is not used for the receipt because it would refuse line breaks and count characters.
    // The string is kept exactly as it was sent, and its limit is in bytes.
    const Json& receipt = r.Need("receiptJson");
    if (!receipt.is_string()) Invalid(r.Path("receiptJson"), "must be a string");
    out.receiptJson = receipt.get<std::string>();
    if (out.receiptJson.empty() || out.receiptJson.size() > limits::kReceiptBytes) {
        Invalid(r.Path("receiptJson"),
                "must be 1 to " + std::to_string(limits::kReceiptBytes) + " bytes");
    }
    out.signature = r.Text("signature", 1, limits::kSignatureChars);
}

Json ToJson(const ValidateReceiptAnswer& v) {
    return Json{{"orderId", v.orderId},
                {"productId", v.productId},
                {"credited", v.credited},
                {"balances", AmountsJson(v.balances)}};
}
void FromJson(const Json& j, ValidateReceiptAnswer& out) {
    Reader r(j, "");
    out.orderId = r.Text("orderId", 1, 256);
    out.productId = r.Text("productId", 1, limits::kNameChars);
    out.credited = r.Bool("credited", false);
    out.balances = ReadAmounts(r, "balances", 64, false);
}

// --- Operator calls

Json ToJson(const SetTitleDataRequest& v) {
    return Json{{"data", TextMapJson(v.data)}, {"replaceAll", v.replaceAll}};
}
void FromJson(const Json& j, SetTitleDataRequest& out) {
    Reader r(j, "");
    r.Only({"data", "replaceAll"});
    out.data = ReadTextMap(r, "data");
    // Leaving replaceAll out means false, so a full replacement has to be asked for explicitly.
    // The data member is required, but it may be an empty object.
    out.replaceAll = r.Bool("replaceAll", false);
}

Json ToJson(const SetCatalogRequest& v) {
    return Json{{"items", ItemsJson(v.items)}};
}
void FromJson(const Json& j, SetCatalogRequest& out) {
    Reader r(j, "");
    r.Only({"items"});
    // The items array must be present, but an empty one passes, unlike the lists in
    // SetObjectsRequest and UpdateStatisticsRequest.
    out.items = ReadItems(r, true);
}

Json ToJson(const GetPlayerRequest& v) {
    return Json{{"accountId", v.accountId}};
}
void FromJson(const Json& j, GetPlayerRequest& out) {
    Reader r(j, "");
    r.Only({"accountId"});
    out.accountId = r.Text("accountId", 1, limits::kNameChars);
}

Json ToJson(const PlayerInfo& v) {
    Json sizes = Json::object();
    for (auto& [name, bytes] : v.objectSizes)
        sizes[name] = bytes;
    Json j{{"accountId", v.accountId},
           {"entity", ToJson(v.entity)},
           {"createdAt", v.createdAt},
           {"logins", v.logins},
           {"currencies", AmountsJson(v.currencies)},
           {"statistics", StatisticsJson(v.statistics)},
           {"objectSizes", sizes}};
    if (v.displayName) j["displayName"] = *v.displayName;
    return j;
}
void FromJson(const Json& j, PlayerInfo& out) {
    Reader r(j, "");
    out.accountId = r.Text("accountId", 1, limits::kNameChars);
    out.entity = ReadEntity(r);
    // As in LoginAnswer, the optional stays unset when the member is absent or null.
    if (r.Find("displayName")) out.displayName = r.OptionalText("displayName", 64);
    out.createdAt = r.Int("createdAt", 0, INT64_MAX);
    out.logins = ReadNames(r, "logins", 16);
    out.currencies = ReadAmounts(r, "currencies", 64, false);
    // statistics and objectSizes are required even when empty, while logins and currencies may be
    // left out.
    out.statistics = ReadStatistics(r, "statistics", false);
    for (auto& [name, bytes] : r.Object("objectSizes", limits::kObjectsPerEntity).items()) {
        out.objectSizes[name] = Reader::CheckedInt(r.Path("objectSizes"), bytes, 0, INT64_MAX);
    }
}

Json ToJson(const GrantCurrencyRequest& v) {
    return Json{{"accountId", v.accountId}, {"currency", v.currency}, {"amount", v.amount}};
}
void FromJson(const Json& j, GrantCurrencyRequest& out) {
    Reader r(j, "");
    r.Only({"accountId", "currency", "amount"});
    out.accountId = r.Text("accountId", 1, limits::kNameChars);
    out.currency = r.Code("currency");
    // The minimum of 1 refuses a grant that would change nothing.
    out.amount = r.Int("amount", 1, limits::kMaxAmount);
}

Json ToJson(const GrantCurrencyAnswer& v) {
    return Json{{"currency", v.currency}, {"balance", v.balance}};
}
void FromJson(const Json& j, GrantCurrencyAnswer& out) {
    Reader r(j, "");
    out.currency = r.Code("currency");
    out.balance = r.Int("balance", 0, limits::kMaxAmount);
}

Json ToJson(const EmptyAnswer&) {
    return Json::object();
}
void FromJson(const Json& j, EmptyAnswer&) {
    Reader(j, "");
}

// --- Error

Json ToJson(const Error& v) {
    return Json{{"code", static_cast<int>(v.code)}, {"name", v.name}, {"message", v.message}};
}
// Reads more leniently than the other answers, so that an error stays usable when parts of it are
// missing; only code is required.
void FromJson(const Json& j, Error& out) {
    Reader r(j, "");
    out.code = ErrorCodeFromInt(static_cast<int>(r.Int("code", 0, INT32_MAX)));
    out.name = r.OptionalText("name", 64);
    // An absent or empty name is filled in from the code, so this has to follow the line that sets
    // out.code.
    if (out.name.empty()) out.name = ErrorName(out.code);
    const Json* message = r.Find("message");
    // A message that is missing or not a string becomes empty text instead of a new failure that
    // would hide the error being reported.
    out.message = message && message->is_string() ? message->get<std::string>() : "";
}

}  // namespace pk::backend
