"""The 75 languages of the corpus, their scripts and the locale tags that name them."""

import re

# code, English name, ISO 639-3 code, script(s). The order is that of the
# English names, which is also the order of the detector's language values.
LANGUAGES = [
    ("af", "Afrikaans", "afr", "Latin"),
    ("sq", "Albanian", "sqi", "Latin"),
    ("ar", "Arabic", "ara", "Arabic"),
    ("hy", "Armenian", "hye", "Armenian"),
    ("az", "Azerbaijani", "aze", "Latin"),
    ("eu", "Basque", "eus", "Latin"),
    ("be", "Belarusian", "bel", "Cyrillic"),
    ("bn", "Bengali", "ben", "Bengali"),
    ("nb", "Bokmal", "nob", "Latin"),
    ("bs", "Bosnian", "bos", "Latin"),
    ("bg", "Bulgarian", "bul", "Cyrillic"),
    ("ca", "Catalan", "cat", "Latin"),
    ("zh", "Chinese", "zho", "Han"),
    ("hr", "Croatian", "hrv", "Latin"),
    ("cs", "Czech", "ces", "Latin"),
    ("da", "Danish", "dan", "Latin"),
    ("nl", "Dutch", "nld", "Latin"),
    ("en", "English", "eng", "Latin"),
    ("eo", "Esperanto", "epo", "Latin"),
    ("et", "Estonian", "est", "Latin"),
    ("fi", "Finnish", "fin", "Latin"),
    ("fr", "French", "fra", "Latin"),
    ("lg", "Ganda", "lug", "Latin"),
    ("ka", "Georgian", "kat", "Georgian"),
    ("de", "German", "deu", "Latin"),
    ("el", "Greek", "ell", "Greek"),
    ("gu", "Gujarati", "guj", "Gujarati"),
    ("he", "Hebrew", "heb", "Hebrew"),
    ("hi", "Hindi", "hin", "Devanagari"),
    ("hu", "Hungarian", "hun", "Latin"),
    ("is", "Icelandic", "isl", "Latin"),
    ("id", "Indonesian", "ind", "Latin"),
    ("ga", "Irish", "gle", "Latin"),
    ("it", "Italian", "ita", "Latin"),
    ("ja", "Japanese", "jpn", "Japanese"),
    ("kk", "Kazakh", "kaz", "Cyrillic"),
    ("ko", "Korean", "kor", "Hangul"),
    ("la", "Latin", "lat", "Latin"),
    ("lv", "Latvian", "lav", "Latin"),
    ("lt", "Lithuanian", "lit", "Latin"),
    ("mk", "Macedonian", "mkd", "Cyrillic"),
    ("ms", "Malay", "msa", "Latin"),
    ("mi", "Maori", "mri", "Latin"),
    ("mr", "Marathi", "mar", "Devanagari"),
    ("mn", "Mongolian", "mon", "Cyrillic"),
    ("nn", "Nynorsk", "nno", "Latin"),
    ("fa", "Persian", "fas", "Arabic"),
    ("pl", "Polish", "pol", "Latin"),
    ("pt", "Portuguese", "por", "Latin"),
    ("pa", "Punjabi", "pan", "Gurmukhi"),
    ("ro", "Romanian", "ron", "Latin"),
    ("ru", "Russian", "rus", "Cyrillic"),
    ("sr", "Serbian", "srp", "Cyrillic"),
    ("sn", "Shona", "sna", "Latin"),
    ("sk", "Slovak", "slk", "Latin"),
    ("sl", "Slovene", "slv", "Latin"),
    ("so", "Somali", "som", "Latin"),
    ("st", "Sotho", "sot", "Latin"),
    ("es", "Spanish", "spa", "Latin"),
    ("sw", "Swahili", "swa", "Latin"),
    ("sv", "Swedish", "swe", "Latin"),
    ("tl", "Tagalog", "tgl", "Latin"),
    ("ta", "Tamil", "tam", "Tamil"),
    ("te", "Telugu", "tel", "Telugu"),
    ("th", "Thai", "tha", "Thai"),
    ("ts", "Tsonga", "tso", "Latin"),
    ("tn", "Tswana", "tsn", "Latin"),
    ("tr", "Turkish", "tur", "Latin"),
    ("uk", "Ukrainian", "ukr", "Cyrillic"),
    ("ur", "Urdu", "urd", "Arabic"),
    ("vi", "Vietnamese", "vie", "Latin"),
    ("cy", "Welsh", "cym", "Latin"),
    ("xh", "Xhosa", "xho", "Latin"),
    ("yo", "Yoruba", "yor", "Latin"),
    ("zu", "Zulu", "zul", "Latin"),
]

CODES = [row[0] for row in LANGUAGES]
NAME = {row[0]: row[1] for row in LANGUAGES}
SCRIPT = {row[0]: row[3] for row in LANGUAGES}

# Locale tags that use another code than the ISO 639-1 one.
_ALIASES = {row[2]: row[0] for row in LANGUAGES}
_ALIASES.update({
    "no": "nb", "fil": "tl", "zsm": "ms", "zlm": "ms", "pes": "fa", "prs": "fa",
    "arb": "ar", "cmn": "zh", "khk": "mn", "azj": "az", "als": "sq", "ekk": "et",
    "lvs": "lv", "swh": "sw", "pnb": None, "in": "id", "iw": "he", "c": "en",
})

# Script subtags and modifiers that put a locale outside the script the
# language is collected in (Serbian in Latin letters, Punjabi in Shahmukhi, ...).
_WRONG_SCRIPT = {
    "sr": {"latn", "latin"},
    "bs": {"cyrl", "cyrillic"},
    "az": {"cyrl", "arab", "ir"},
    "mn": {"mong"},
    "pa": {"arab", "pk"},
    "uz": set(),
}

_TAG = re.compile(r"^([A-Za-z]{1,3})((?:[_-][A-Za-z0-9]{2,8})*)(?:\.[\w-]+)?(?:@(\w+))?$")


def language_of_locale(tag):
    """Returns the language code a locale tag such as 'pt_BR', 'sr@latin',
    'nb-NO' or 'zh-Hant' names, or None when it names none of the 75 languages
    or names one of them in a script the corpus does not collect."""
    match = _TAG.match(tag)
    if not match:
        return None
    primary = match.group(1).lower()
    code = _ALIASES.get(primary, primary if primary in NAME else None)
    if code is None:
        return None
    subtags = {s.lower() for s in re.split(r"[_-]", match.group(2)) if s}
    if match.group(3):
        subtags.add(match.group(3).lower())
    if subtags & _WRONG_SCRIPT.get(code, set()):
        return None
    if code == "en" and primary == "c" and subtags:
        return None
    return code
