/*
 * Checks the built-in message table and iemsg's lookup: how many texts the languages hold, which
 * empty entries and out-of-range values fall back to English, how msSystem picks a language from
 * the locale variables, and how words set at run time survive a restore of the defaults. The table
 * is shared by all tests, so a test that changes it empties its entries again, and LocaleScope
 * keeps each locale case from leaking into the next.
 */
#include "imagecore/Iewords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace {

// Sets the locale variables for one test and puts the old ones back.
class LocaleScope {
public:
    // Each of the three variables is saved and then unset, so that only the LANG given here
    // decides the locale; a variable absent at the start is saved as an empty string.
    explicit LocaleScope(const char* lang) {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            saved_[name] = v ? v : "";
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
    }
    // An empty saved value stands for an absent variable, so it is unset again rather than set to
    // an empty string.
    ~LocaleScope() {
        for (const char* name : kNames) {
            if (saved_[name].empty())
                ::unsetenv(name);
            else
                ::setenv(name, saved_[name].c_str(), 1);
        }
    }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::string> saved_;
};

}  // namespace

TEST(Iewords, TheTableHoldsElevenLanguagesOfBuiltInTexts) {
    int32_t texts = 0;
    for (int32_t l = msEnglish; l <= msPolish; ++l)
        for (int32_t w = 0; w < IEMSG_COUNT; ++w) texts += !ieMessages()[l][w].empty();
    // Counted over msEnglish to msPolish only; msUser, checked next, must hold no text at all.
    EXPECT_EQ(texts, 1363);
    EXPECT_TRUE(ieMessages()[msPolish][IEMSG_RATE].empty());
    for (int32_t w = 0; w < IEMSG_COUNT; ++w) EXPECT_TRUE(ieMessages()[msUser][w].empty());
    // Each language has its own words, not copies of the English ones.
    for (int32_t l = msItalian; l <= msPolish; ++l) {
        int32_t differing = 0;
        for (int32_t w = 0; w < IEMSG_COUNT; ++w)
            differing += ieMessages()[l][w] != ieMessages()[msEnglish][w] && !ieMessages()[l][w].empty();
        EXPECT_GT(differing, 80) << l;
    }
}

TEST(Iewords, EnglishTextsAndFallbacks) {
    EXPECT_EQ(iemsg(IEMSG_PREVIEW, msEnglish), "Preview");
    // An empty entry (Polish has no IEMSG_RATE) gives the English text, as does an out-of-range
    // language; an out-of-range word gives an empty string.
    EXPECT_EQ(iemsg(IEMSG_RATE, msPolish), "Rate");
    EXPECT_EQ(iemsg(IEMSG_OK, msUser), "OK");
    EXPECT_EQ(iemsg(IEMSG_VALUE, msEnglish), "Value");
    EXPECT_EQ(iemsg(IEMSG_VALUE2, msEnglish), "Value");
    EXPECT_EQ(iemsg(IEMSG_CLOSE, msEnglish), "Closing");
    EXPECT_EQ(iemsg(IEMSG_CLOSE2, msEnglish), "Close");
    EXPECT_EQ(iemsg(IEMSG_SOURCE, msEnglish), "Original");
    EXPECT_EQ(iemsg(IEMSG_PREVIEW, msGreek), "Προεπισκόπηση");
    EXPECT_EQ(iemsg(IEMSG_CANCEL, msRussian), "Отмена");
    EXPECT_EQ(iemsg(IEMSG_CANCEL, TMsgLanguage(200)), "Cancel") << "a language read from a bad settings value";
    EXPECT_EQ(iemsg(TMsgLanguageWords(200), msEnglish), "");
}

TEST(Iewords, SystemLanguageFollowsTheLocale) {
    const struct {
        const char* lang;
        const char* cancel;
    } cases[] = {{"de_DE.UTF-8", "Abbrechen"}, {"el_GR.UTF-8", "Άκυρο"},   {"es_ES", "Cancelar"},
                 {"fr_FR.UTF-8", "Annuler"},   {"it_IT", "Annulla"},        {"nl_NL", "Annuleren"},
                 {"pt_BR.UTF-8", "Cancelar"},  {"ru_RU.UTF-8", "Отмена"},   {"sv_SE.UTF-8", "Cancel"},
                 {"pl_PL.UTF-8", "Cancel"},    {"C", "Cancel"},             {"", "Cancel"}};
    // The Swedish and Polish locales give the English word for msSystem, though msSwedish has its
    // own word, as checked below.
    for (const auto& c : cases) {
        LocaleScope scope(c.lang);
        EXPECT_EQ(iemsg(IEMSG_CANCEL, msSystem), c.cancel) << c.lang;
    }
    LocaleScope scope("sv_SE.UTF-8");
    EXPECT_EQ(iemsg(IEMSG_CANCEL, msSwedish), "Avbryt");
    ::setenv("LC_ALL", "de_AT.UTF-8", 1);
    // LC_ALL outranks the Swedish LANG, and the scope's destructor unsets it again, since it was
    // saved as absent.
    EXPECT_EQ(iemsg(IEMSG_CANCEL, msSystem), "Abbrechen");
}

TEST(Iewords, SetWordsChangeTheTableAndDefaultsRestoreIt) {
    IESetTranslationWord(msGerman, IEMSG_OK, "");
    EXPECT_EQ(iemsg(IEMSG_OK, msGerman), "OK");
    {
        LocaleScope scope("de_DE.UTF-8");
        // Unlike the msGerman lookup, msSystem returns the emptied German entry as it is, with no
        // English fallback.
        EXPECT_EQ(iemsg(IEMSG_OK, msSystem), "");
    }
    IESetTranslationWord(msUser, IEMSG_OK, "Jawohl");
    IESetTranslationWord(msPolish, IEMSG_RATE, "Tempo");
    IESetTranslationWord(msSystem, IEMSG_OK, "ignored");
    IESetDefaultTranslationWords();
    // The defaults bring back the German entry but keep the words set for msUser and msPolish.
    EXPECT_EQ(iemsg(IEMSG_OK, msGerman), "OK");
    EXPECT_EQ(iemsg(IEMSG_OK, msUser), "Jawohl");
    EXPECT_EQ(iemsg(IEMSG_RATE, msPolish), "Tempo");
    // Emptied again because the first test counts texts and expects Polish IEMSG_RATE to be empty.
    IESetTranslationWord(msUser, IEMSG_OK, "");
    IESetTranslationWord(msPolish, IEMSG_RATE, "");
}
