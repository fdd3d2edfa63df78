"""Line cleaning: markup, placeholders and accelerators out, sentences split,
lines in the wrong script or in English dropped. Everything here works on one
text of a known language and is deterministic."""

import html
import math
import re
import unicodedata

from languages import SCRIPT

# --- markup, placeholders, accelerators --------------------------------------

_TAG = re.compile(r"</?[A-Za-z][^<>]{0,300}>|<!--.*?-->")
_ENTITY_LEFT = re.compile(r"&[A-Za-z][\w.-]*;|&#\w+;")
_PLACEHOLDERS = re.compile(
    r"""
      %\d+\$[-+#0]*\d*(?:\.\d+)?[A-Za-z@]      # %1$s
    | %\([^)\s]{1,40}\)[-+#0]*\d*(?:\.\d+)?[A-Za-z]  # %(name)s
    | %[A-Za-z][A-Za-z0-9_]*%                 # %VAR%
    | %[A-Z][A-Z0-9_]{2,}                     # %PRODUCTNAME, before printf's %S, %F, %LA
    | %[-+#0]*\d*(?:\.\d+)?(?:hh|ll|[hlLqjzt]|I64|I32)?[diouxXeEfFgGaAcspnS@]
    | %\d+                                    # %1
    | %[-_0^#]?[A-Za-z]                       # strftime: %b, %Y, %-I
    | %%
    | \$\([^()]{0,60}\)                       # $(ARG1)
    | \$\{[^{}]{0,60}\}                       # ${VAR}
    | \$[A-Za-z_][A-Za-z0-9_]*\$?             # $VAR, $VAR$
    | \{\{[^{}]{0,80}\}\}                     # {{name}}
    | \{[^{}]{0,80}\}                         # {name}, { $count }
    | \#\d+                                   # #1 (plural forms)
    | \\[ntr]                                 # escaped control characters
    | \b(?:https?|ftp|file|mailto):[^\s<>"]+
    | \bwww\.[^\s<>"]+
    | [\w.+-]+@[\w-]+(?:\.[\w-]+)+
    | (?<![\w/])(?:/[\w.+-]+){2,}/?           # file paths
    """,
    re.VERBOSE,
)
# Quotes and brackets left empty where a placeholder stood: "%s" -> "".
_EMPTY_PAIR = re.compile(r"\"\s*\"|'\s*'|“\s*”|„\s*“|«\s*»|‘\s*’|\(\s*\)|\[\s*\]|「\s*」|『\s*』|（\s*）")
_ACCEL_PAREN = re.compile(r"\s*\((?:&|_|~)\w\)")  # Chinese/Japanese style: 文件(&F)
_ACCEL = re.compile(r"(?<![\w&_~])[&_~](?=\w)")
_CONTROL = re.compile(r"[\x00-\x08\x0b-\x1f\x7f-\x9f\u200b\u2028\u2029\ufeff\ufffd]")
_SPACES = re.compile(r"\s+")
_ANSI = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")  # terminal colour codes (in fortunes)


def strip_markup(text):
    """Removes tags and entities and decodes character references."""
    text = _TAG.sub(" ", text)
    text = html.unescape(text)
    return _ENTITY_LEFT.sub(" ", text)


def strip_placeholders(text):
    """Removes printf/Qt/shell/Fluent placeholders, URLs, e-mail addresses,
    file paths and keyboard accelerators (_File, &File, ~File, (&F))."""
    text = _PLACEHOLDERS.sub(" ", text)
    for _ in range(2):  # "[%s]" leaves "[ ]" first, then the quotes around it
        text = _EMPTY_PAIR.sub(" ", text)
    text = _ACCEL_PAREN.sub("", text)
    return _ACCEL.sub("", text)


def normalise(text):
    """NFC, control characters to blanks, white-space runs to one blank, trimmed."""
    text = unicodedata.normalize("NFC", text)
    text = _ANSI.sub("", text)
    text = _CONTROL.sub(" ", text)
    return _SPACES.sub(" ", text).strip()


# --- sentence splitting --------------------------------------------------------

_CJK_END = re.compile(r"(?<=[。！？])")
_END = re.compile(r"[.!?…։؟।॥]+[\"'»”’)\]]*\s+")


def split_sentences(text):
    """Splits a paragraph into sentences at final punctuation followed by
    white space and a character that is not lower case, and after Chinese and
    Japanese full stops. Abbreviations (one letter, two letters starting with a
    capital such as Mr. or Nr., or with inner dots such as z.B.) do not end a
    sentence."""
    pieces = []
    for part in _CJK_END.split(text):
        start = 0
        for match in _END.finditer(part):
            end = match.end()
            if end >= len(part) or part[end].islower() or part[end].isdigit():
                continue
            word = part[start:match.start() + 1].rsplit(" ", 1)[-1]
            abbreviation = len(word) <= 2 or (len(word) == 3 and word[0].isupper()) or "." in word[:-1]
            if part[match.start()] == "." and abbreviation:
                continue
            pieces.append(part[start:match.end()].strip())
            start = end
        pieces.append(part[start:].strip())
    return [p for p in pieces if p]


# --- scripts -------------------------------------------------------------------

_SCRIPT_CACHE = {}
_SCRIPT_NAMES = {
    "LATIN": "Latin", "CYRILLIC": "Cyrillic", "GREEK": "Greek", "ARABIC": "Arabic",
    "HEBREW": "Hebrew", "ARMENIAN": "Armenian", "GEORGIAN": "Georgian",
    "DEVANAGARI": "Devanagari", "BENGALI": "Bengali", "GURMUKHI": "Gurmukhi",
    "GUJARATI": "Gujarati", "TAMIL": "Tamil", "TELUGU": "Telugu", "THAI": "Thai",
    "HANGUL": "Hangul", "HIRAGANA": "Hiragana", "KATAKANA": "Katakana",
    "CJK": "Han", "KATAKANA-HIRAGANA": "Katakana", "HALFWIDTH": None,
}


def script_of(ch):
    """The script of a letter by its Unicode name ('Latin', 'Han', ...), or None."""
    found = _SCRIPT_CACHE.get(ch, False)
    if found is not False:
        return found
    name = unicodedata.name(ch, "")
    first = name.split(" ", 1)[0]
    script = _SCRIPT_NAMES.get(first)
    if first == "HALFWIDTH":
        script = "Katakana" if "KATAKANA" in name else ("Hangul" if "HANGUL" in name else None)
    elif first == "FULLWIDTH" and "LATIN" in name:
        script = "Latin"
    _SCRIPT_CACHE[ch] = script
    return script


_ALLOWED = {
    "Japanese": {"Han", "Hiragana", "Katakana"},
    "Han": {"Han"},
    "Hangul": {"Hangul", "Han"},
}


def script_counts(text):
    counts = {}
    for ch in text:
        if ch.isalpha():
            s = script_of(ch)
            counts[s] = counts.get(s, 0) + 1
    return counts


def right_script(text, lang, counts=None):
    """True when at least 90 % of the letters are in the language's script.
    Japanese lines need kana; Chinese lines may hold no kana or Hangul."""
    counts = counts if counts is not None else script_counts(text)
    total = sum(counts.values())
    if not total:
        return False
    script = SCRIPT[lang]
    allowed = _ALLOWED.get(script, {script})
    own = sum(n for s, n in counts.items() if s in allowed)
    if own < 0.9 * total:
        return False
    if script == "Japanese":
        return counts.get("Hiragana", 0) + counts.get("Katakana", 0) > 0
    return True


# --- English lines in other languages -----------------------------------------

# Frequent English words that are not common words of the other Latin-script
# languages (so no "in", "is", "on", "to", "die", "for", "an", "of", "so").
ENGLISH_WORDS = frozenset("""
the and with this that these those you your yours are were have has had been
being which what when where who whom whose why how will would could should
can't cannot don't doesn't didn't isn't aren't wasn't won't it's there their
they them from into onto about than then only also other some any every each
all such more most much many very just should shall may might must here
not but our ours its itself yourself we us he she his her him
file files folder select selected click enter please open close save saved
name names new create created delete deleted edit show hide use used using
set settings default value values window windows page pages text number
error errors failed cannot unable invalid found available current
""".split())
_WORD = re.compile(r"[^\W\d_]+(?:'[^\W\d_]+)?")


def looks_english(text):
    """True for a line whose words are largely frequent English words."""
    words = [w.lower() for w in _WORD.findall(text)]
    if not words:
        return False
    hits = sum(1 for w in words if w in ENGLISH_WORDS)
    if len(words) <= 3:
        return hits >= 1 and hits * 2 >= len(words) and hits >= len(words) - 1
    return hits >= 2 and hits * 10 >= len(words) * 3


# --- whole line ---------------------------------------------------------------

_CODE_CHARS = re.compile(r"[{}<>=;|\\_^$#@*]")
# A lone token in camel case or with inner underscores, dots or colons is a
# program identifier (RemainAfterExit, app.menu.open), not a word.
_IDENTIFIER = re.compile(r"[a-z][A-Z]|\w_\w|\w\.\w|::")
_MIN_LETTERS = {"Han": 2, "Hangul": 2, "Japanese": 2}


def keep_line(line, lang):
    """Decides whether a cleaned sentence is text of the language."""
    if len(line) > 2000:
        return False
    counts = script_counts(line)
    letters = sum(counts.values())
    if letters < _MIN_LETTERS.get(SCRIPT[lang], 3):
        return False
    if not right_script(line, lang, counts):
        return False
    if len(_CODE_CHARS.findall(line)) * 20 > len(line):
        return False
    if " " not in line and _IDENTIFIER.search(line):
        return False
    digits = sum(ch.isdigit() for ch in line)
    if digits > letters:
        return False
    if lang != "en" and SCRIPT[lang] == "Latin" and looks_english(line):
        return False
    return True


def sentences(text, markup=True):
    """Turns one extracted string (a message, a paragraph) into sentences with
    markup, placeholders and accelerators removed, before any filtering."""
    if markup:
        text = strip_markup(text)
    text = normalise(strip_placeholders(text))
    if not text:
        return []
    out = []
    for sentence in split_sentences(text):
        sentence = sentence.strip(" -–—•*·:|")
        if sentence:
            out.append(sentence)
    return out


def clean_text(text, lang, markup=True):
    """The sentences of one extracted string that are text of the language."""
    return [s for s in sentences(text, markup) if keep_line(s, lang)]


# --- English lines, measured against the English corpus ------------------------

ENGLISH_MIN_SHARE = 5e-6   # words at least this frequent in English text are checked
ENGLISH_RATIO = 5          # ... and marked when 5 times more frequent there than here
ENGLISH_OWN_MIN_WORDS = 20000  # a language needs this many words to show its own use of a word


def word_counts(lines):
    """Lower-cased word counts of lines."""
    counts = {}
    for line in lines:
        for word in _WORD.findall(line):
            word = word.lower()
            counts[word] = counts.get(word, 0) + 1
    return counts


def frequent_english(english_counts):
    """Shares of the words that make up at least ENGLISH_MIN_SHARE of English text."""
    total = sum(english_counts.values()) or 1
    return {w: n / total for w, n in english_counts.items() if n / total >= ENGLISH_MIN_SHARE}


def english_marked_words(counts, total, frequent, other_shares):
    """The trace of English sentences left among a language's lines: frequent
    English words that are five times rarer in the other Latin-script
    languages taken together (other_shares), unless this language itself uses
    the word often, as with loanwords: at least 5 times, at a share no more
    than five times below English, in a text of at least 20000 words (in a
    smaller one the few English lines would pass for the language's own use). counts holds the language's counts of
    the frequent English words, total all its words."""
    marked = set()
    for word, share in frequent.items():
        if other_shares.get(word, 0.0) * ENGLISH_RATIO >= share:
            continue
        own = counts.get(word, 0)
        if total >= ENGLISH_OWN_MIN_WORDS and own >= 5 and own / total * ENGLISH_RATIO >= share:
            continue
        marked.add(word)
    return marked


def mostly_marked(line, marked):
    """True when at least 40 % of the line's words (and two of them, or all of
    a one-word line) are marked English words."""
    words = [w.lower() for w in _WORD.findall(line)]
    if not words:
        return False
    hits = sum(1 for w in words if w in marked)
    if len(words) == 1:
        return hits == 1
    return hits >= 2 and hits * 10 >= len(words) * 4


# --- English lines, by the likelihood of their words -----------------------------

ENGLISH_LLR_ALPHA = 0.5     # added to every count, so unseen words have a small share
ENGLISH_LLR_MIN = 3.0       # a line is English when its words are e^3 = 20 times likelier there
ENGLISH_LLR_MIN_MEAN = 0.5  # ... and each word on average e^0.5 times likelier


class EnglishLikelihood:
    """Tells English lines in another Latin-script language's text by comparing
    how likely their words are under the English corpus's word frequencies and
    under the language's own (English lines among them are few, so its own
    frequencies stay its own). Catches what the marker words miss: long
    untranslated paragraphs of documentation with a native word or two, such
    as a translated cross-reference, inside."""

    def __init__(self, english_counts, own_counts):
        self.english = english_counts
        self.own = own_counts
        vocabulary = len(english_counts.keys() | own_counts.keys())
        a = ENGLISH_LLR_ALPHA
        self.english_log_total = math.log(sum(english_counts.values()) + a * vocabulary)
        self.own_log_total = math.log(sum(own_counts.values()) + a * vocabulary)

    def is_english(self, line):
        words = [w.lower() for w in _WORD.findall(line)]
        if len(words) < 2:
            return False
        a = ENGLISH_LLR_ALPHA
        ratio = 0.0
        for word in words:
            ratio += (math.log(self.english.get(word, 0) + a) - self.english_log_total
                      - math.log(self.own.get(word, 0) + a) + self.own_log_total)
        return ratio > ENGLISH_LLR_MIN and ratio > ENGLISH_LLR_MIN_MEAN * len(words)
