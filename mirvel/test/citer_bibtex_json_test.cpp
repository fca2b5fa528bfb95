// The same works written as BibTeX (one entry per biblatex type, with
// subtitles, crossrefs, xdata, particles, corporate authors, date ranges,
// eprints and formatting commands) and written by hand as CSL JSON give the
// same citations and the same reference list in every offered style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "citer_rendered.hpp"

namespace {

const char* const BIBTEX = R"(
@xdata{pubxd, publisher = {Addison-Wesley}, location = {Reading, Mass.}}
@article{art, author = {von Brandt, Ahasver and Doe, Jane}, title = {The Study of {History}},
  subtitle = {A New Approach}, journaltitle = {Journal of Things}, volume = {12}, number = {3},
  pages = {33--45}, date = {2001}, doi = {10.1000/art}}
@book{bk, author = {Knuth, Donald E.}, title = {The {\TeX}book}, edition = {2}, date = {1986},
  xdata = {pubxd}, series = {Computers and Typesetting}, number = {A}}
@mvbook{mv, author = {Knuth, Donald E.}, title = {The Art of Computer Programming},
  volumes = {4}, date = {1968/2011}, xdata = {pubxd}}
@collection{coll, editor = {Roe, Rick}, title = {Collected Papers}, date = {1999},
  publisher = {Acme}, location = {Oslo}}
@incollection{incoll, author = {Poe, Edgar}, title = {On \mkbibquote{Quoted} Words},
  crossref = {coll}, pages = {10--20}}
@proceedings{procs, editor = {Lee, Ann}, title = {Proceedings of the Meeting}, date = {2010},
  publisher = {Conf Press}}
@inproceedings{inproc, author = {{World Health Organization}}, title = {Health for All},
  crossref = {procs}, pages = {5--9}}
@thesis{th, author = {Smith, Sam}, title = {A Thesis on \mkbibemph{Things}}, type = {phdthesis},
  institution = {Some University}, date = {2015}}
@report{rep, author = {Gray, Gil}, title = {A Technical Account}, type = {techreport},
  institution = {Lab}, number = {TR-7}, date = {2012}}
@online{web, author = {Webb, Wes}, title = {A Web Page}, date = {2020},
  url = {https://example.org/page}, urldate = {2021-03-04}}
@misc{arx, author = {Ark, Ada}, title = {A Preprint}, date = {2019}, eprint = {1901.00001},
  eprinttype = {arxiv}}
@patent{pat, author = {Inventor, Ivy}, title = {A Device}, number = {US 123}, date = {2005}}
)";

const char* const CSL_JSON = R"json([
{"id": "art", "type": "article-journal",
 "author": [{"family": "Brandt", "given": "Ahasver", "dropping-particle": "von"},
            {"family": "Doe", "given": "Jane"}],
 "title": "The study of <span class=\"nocase\">History</span>: A new approach",
 "container-title": "Journal of Things", "volume": "12", "issue": "3", "page": "33–45",
 "issued": {"date-parts": [[2001]]}, "DOI": "10.1000/art"},
{"id": "bk", "type": "book", "author": [{"family": "Knuth", "given": "Donald E."}],
 "title": "The TeXbook", "edition": "2", "issued": {"date-parts": [[1986]]},
 "publisher": "Addison-Wesley", "publisher-place": "Reading, Mass.",
 "collection-title": "Computers and Typesetting", "collection-number": "A"},
{"id": "mv", "type": "book", "author": [{"family": "Knuth", "given": "Donald E."}],
 "title": "The art of computer programming", "number-of-volumes": "4",
 "issued": {"date-parts": [[1968], [2011]]},
 "publisher": "Addison-Wesley", "publisher-place": "Reading, Mass."},
{"id": "coll", "type": "book", "editor": [{"family": "Roe", "given": "Rick"}],
 "title": "Collected papers", "issued": {"date-parts": [[1999]]},
 "publisher": "Acme", "publisher-place": "Oslo"},
{"id": "incoll", "type": "chapter", "author": [{"family": "Poe", "given": "Edgar"}],
 "title": "On “Quoted” words", "container-title": "Collected papers",
 "editor": [{"family": "Roe", "given": "Rick"}], "issued": {"date-parts": [[1999]]},
 "publisher": "Acme", "publisher-place": "Oslo", "page": "10–20"},
{"id": "procs", "type": "book", "editor": [{"family": "Lee", "given": "Ann"}],
 "title": "Proceedings of the meeting", "issued": {"date-parts": [[2010]]},
 "publisher": "Conf Press"},
{"id": "inproc", "type": "paper-conference", "author": [{"literal": "World Health Organization"}],
 "title": "Health for all", "container-title": "Proceedings of the meeting",
 "editor": [{"family": "Lee", "given": "Ann"}], "issued": {"date-parts": [[2010]]},
 "publisher": "Conf Press", "page": "5–9"},
{"id": "th", "type": "thesis", "author": [{"family": "Smith", "given": "Sam"}],
 "title": "A thesis on <i>things</i>", "genre": "PhD thesis", "publisher": "Some University",
 "issued": {"date-parts": [[2015]]}},
{"id": "rep", "type": "report", "author": [{"family": "Gray", "given": "Gil"}],
 "title": "A technical account", "genre": "Technical report", "publisher": "Lab",
 "number": "TR-7", "issued": {"date-parts": [[2012]]}},
{"id": "web", "type": "webpage", "author": [{"family": "Webb", "given": "Wes"}],
 "title": "A web page", "issued": {"date-parts": [[2020]]}, "URL": "https://example.org/page",
 "accessed": {"date-parts": [[2021, 3, 4]]}},
{"id": "arx", "type": "document", "author": [{"family": "Ark", "given": "Ada"}],
 "title": "A preprint", "issued": {"date-parts": [[2019]]},
 "URL": "https://arxiv.org/abs/1901.00001"},
{"id": "pat", "type": "patent", "author": [{"family": "Inventor", "given": "Ivy"}],
 "title": "A device", "number": "US 123", "issued": {"date-parts": [[2005]]}}
])json";

const char* const CITED =
    "[@art, pp. 34-35] [@bk] [@mv] [@coll] [@incoll] [@procs] [@inproc] [@th] [@rep] [@web] "
    "[@arx] [@pat] @art [chap. 2]";

TEST(CiterBibtexAndCslJson, GiveTheSameCitationsAndReferenceList) {
  for (const char* style :
       {"apa", "ieee", "modern-language-association", "vancouver", "harvard-cite-them-right",
        "american-chemical-society", "american-medical-association", "iso-690-author-date"}) {
    auto from_bib = citer_rendered::render(CITED, style, {{"references.bib", BIBTEX}});
    auto from_json = citer_rendered::render(CITED, style, {{"references.json", CSL_JSON}});
    EXPECT_TRUE(from_bib.warnings.empty()) << style;
    ASSERT_EQ(from_bib.citations.size(), 13u) << style;
    EXPECT_EQ(from_bib.citations, from_json.citations) << "row: " << style;
    ASSERT_EQ(from_bib.entries.size(), 12u) << style;
    for (std::size_t i = 0; i < from_bib.entries.size(); ++i) {
      EXPECT_EQ(from_bib.entries[i], from_json.entries[i]) << "row: " << style << " entry " << i;
    }
    EXPECT_EQ(from_bib.links, from_json.links) << "row: " << style;
  }
}

}  // namespace

namespace {

// One bad entry costs that entry alone: the warning names the file and the
// line, and citations of the other entries are rendered.
TEST(CiterBibtexFile, ABadEntryIsSkippedWithAWarningNamingFileAndLine) {
  const std::string bib =
      "@book{good1, author = {Doe, Jane}, title = {One}, date = {2001}}\n"
      "@book{bad, author = {Roe, Rick}, title = {Two, date = {2002}}\n"
      "@book{good2, author = {Poe, Ed}, title = {Three}, date = {2003}}\n";
  testing::internal::CaptureStderr();
  auto r = citer_rendered::render("[@good1] [@bad] [@good2]", "apa", {{"references.bib", bib}});
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(r.citations.size(), 3u);
  EXPECT_EQ(r.citations[0], "(Doe, 2001)");
  EXPECT_EQ(r.citations[1], "[@bad]");
  EXPECT_EQ(r.citations[2], "(Poe, 2003)");
  EXPECT_NE(err.find("references.bib, line 3: "), std::string::npos) << err;
  EXPECT_NE(err.find("in entry bad; the entry at line 2 is skipped"), std::string::npos) << err;
}

}  // namespace

namespace {

// What an entry says is printed whole: the addon of a book's title, the
// title of the multi-volume work a chapter is in, an English style's labels
// in their own case whatever the entry's language, and no space after the
// entry's last punctuation.
TEST(CiterBibtexFile, EntriesArePrintedWhole) {
  struct Case {
    const char* style;
    const char* bib;
    const char* entry;
  };
  const Case cases[] = {
      {"apa",
       "@inproceedings{a, author = {Moraux, Paul}, editor = {Lloyd, G. E. R. and Owen, G. E. L.},"
       " title = {Le De Anima dans la tradition gr{\\`e}cque}, date = 1979,"
       " booktitle = {Aristotle on Mind and the Senses},"
       " booktitleaddon = {Proceedings of the Seventh Symposium Aristotelicum},"
       " publisher = {Cambridge University Press}, pages = {281--324}, langid = {french}}",
       "Moraux, P. (1979). Le De Anima dans la tradition grècque. In G. E. R. Lloyd & G. E. L. "
       "Owen (Eds.), Aristotle on Mind and the Senses. Proceedings of the Seventh Symposium "
       "Aristotelicum (pp. 281–324). Cambridge University Press."},
      {"apa",
       "@inbook{a, author = {Kant, Immanuel}, bookauthor = {Kant, Immanuel},"
       " title = {Kritik der praktischen Vernunft}, date = 1968,"
       " booktitle = {Kritik der praktischen Vernunft. Kritik der Urtheilskraft},"
       " maintitle = {Kants Werke. Akademie Textausgabe}, volume = 5,"
       " publisher = {Walter de Gruyter}, pages = {1--163}, langid = {german}}",
       "Kant, I. (1968). Kritik der praktischen Vernunft. In I. Kant, Kants Werke. Akademie "
       "Textausgabe (Vol. 5, pp. 1–163). Walter de Gruyter."},
      {"vancouver",
       "@book{a, author = {Doe, Jane}, title = {A Book}, date = 2001, publisher = {Acme},"
       " location = {Oslo}}",
       "1. Doe J. A book. Oslo: Acme; 2001."},
      {"vancouver",
       "@article{a, author = {Doe, Jane}, title = {Higher-Dimensional Algebra V: 2-Groups},"
       " journaltitle = {Theory Appl. Categ.}, volume = 12, pages = {423--491}, date = 2004}",
       "1. Doe J. Higher-dimensional algebra V: 2-groups. Theory Appl Categ. 2004;12:423–91."},
  };
  for (const auto& c : cases) {
    auto r = citer_rendered::render("[@a]", c.style, {{"references.bib", c.bib}});
    EXPECT_TRUE(r.warnings.empty()) << "row: " << c.bib;
    ASSERT_EQ(r.entries.size(), 1u) << "row: " << c.bib;
    EXPECT_EQ(r.entries[0], c.entry) << "row: " << c.bib;
  }
}

// biblatex entries (as in biblatex's example database) printed as biblatex
// prints them: entry in, citation and reference-list entry out.
TEST(CiterBibtexFile, BiblatexEntriesKeepWhatTheyHold) {
  struct Case {
    const char* style;
    const char* bib;
    const char* citation;
    const char* entry;
  };
  const Case cases[] = {
      // Quoted words keep their case.
      {"apa",
       "@book{a, author = {Nussbaum, Martha}, title = {Aristotle's \\mkbibquote{De Motu "
       "Animalium}},"
       " date = 1978, publisher = {Princeton University Press}, location = {Princeton}}",
       "(Nussbaum, 1978)",
       "Nussbaum, M. (1978). Aristotle\u2019s \u201CDe Motu Animalium.\u201D Princeton University "
       "Press."},
      // An issue of a periodical: its title, in the periodical, with volume and number.
      {"apa",
       "@periodical{a, title = {Computers and Graphics}, year = 2011,"
       " issuetitle = {Semantic {3D} Media and Content}, volume = 35, number = 4}",
       "(\u201CSemantic 3D Media and Content,\u201D 2011)",
       "Semantic 3D media and content. (2011). Computers and Graphics, 35(4)."},
      {"ieee",
       "@periodical{a, title = {Computers and Graphics}, year = 2011,"
       " issuetitle = {Semantic {3D} Media and Content}, volume = 35, number = 4}",
       "[1]",
       "[1] \u201CSemantic 3D media and content,\u201D Computers and Graphics, vol. 35, no. 4, "
       "2011."},
      // A manual is a document of its own: title unquoted, publisher kept,
      // and its organization as its author where it has none.
      {"ieee",
       "@manual{a, title = {The {Chicago} Manual of Style}, date = 2003,"
       " subtitle = {The Essential Guide for Writers, Editors, and Publishers}, edition = 15,"
       " publisher = {University of Chicago Press}, location = {Chicago, Ill.},"
       " shorttitle = {Chicago Manual of Style}}",
       "[1]",
       "[1] The Chicago manual of style: The essential guide for writers, editors, and publishers, "
       "15th ed. Chicago, Ill.: University of Chicago Press, 2003."},
      {"apa",
       "@manual{a, title = {The {Chicago} Manual of Style}, date = 2003,"
       " subtitle = {The Essential Guide for Writers, Editors, and Publishers}, edition = 15,"
       " publisher = {University of Chicago Press}, location = {Chicago, Ill.},"
       " shorttitle = {Chicago Manual of Style}}",
       "(Chicago Manual of Style, 2003)",
       "The Chicago manual of style: The essential guide for writers, editors, and publishers "
       "(15th ed.). (2003). University of Chicago Press."},
      {"apa",
       "@manual{a, title = {Information Technology}, organization = {ISO}, date = 2015,"
       " edition = 2}",
       "(ISO, 2015)", "ISO. (2015). Information technology (2nd ed.). ISO."},
      // With useprefix the particle belongs to the family name.
      {"apa",
       "@book{a, author = {van Gennep, Arnold}, title = {Les rites de passage}, date = 1909,"
       " publisher = {Nourry}, location = {Paris}, options = {useprefix}, langid = {french}}",
       "(van Gennep, 1909)", "van Gennep, A. (1909). Les rites de passage. Nourry."},
      {"apa",
       "@book{a, author = {van Gennep, Arnold}, title = {Les rites de passage}, date = 1909,"
       " publisher = {Nourry}, options = {useprefix=true}, langid = {french}}",
       "(van Gennep, 1909)", "van Gennep, A. (1909). Les rites de passage. Nourry."},
      // A part of a volume.
      {"chicago-fullnote-bibliography",
       "@book{a, author = {Coleridge, Samuel Taylor}, title = {Biographia literaria}, date = 1983,"
       " maintitle = {The collected works of {Samuel Taylor Coleridge}}, volume = 7, part = 2,"
       " publisher = {Routledge}, location = {London}}",
       "Samuel Taylor Coleridge, Biographia Literaria, The Collected Works of Samuel Taylor "
       "Coleridge, vol. 7.2 (London: Routledge, 1983).",
       "Coleridge, Samuel Taylor. Biographia Literaria. The Collected Works of Samuel Taylor "
       "Coleridge. Vol. 7.2. London: Routledge, 1983."},
      // A collection is the whole book, whatever other fields it carries.
      {"apa",
       "@collection{a, editor = {Westfahl, Gary}, title = {Space and Beyond}, date = 2000,"
       " subtitle = {The Frontier Theme in Science Fiction}, publisher = {Greenwood},"
       " booktitle = {Space and Beyond}, booksubtitle = {The Frontier Theme in Science Fiction}}",
       "(Westfahl, 2000)",
       "Westfahl, G. (Ed.). (2000). Space and beyond: The frontier theme in science fiction. "
       "Greenwood."},
      // Localisation keys in words.
      {"chicago-fullnote-bibliography",
       "@article{a, author = {Gillies, Alexander}, title = {Herder and the Preparation of "
       "{Goethe's}"
       " Idea of World Literature}, journaltitle = {Publications of the English Goethe Society},"
       " date = 1933, series = {newseries}, volume = 9, pages = {46-67}}",
       "Alexander Gillies, \u201CHerder and the Preparation of Goethe\u2019s Idea of World "
       "Literature,\u201D Publications of the English Goethe Society, new series, 9 (1933): "
       "46\u201367.",
       "Gillies, Alexander. \u201CHerder and the Preparation of Goethe\u2019s Idea of World "
       "Literature.\u201D Publications of the English Goethe Society, new series, 9 (1933): "
       "46\u201367."},
      {"chicago-fullnote-bibliography",
       "@article{a, author = {Doe, Jane}, title = {A Title}, journaltitle = {Journal}, series = 3,"
       " volume = 2, date = 1990, pages = {1--2}}",
       "Jane Doe, \u201CA Title,\u201D Journal, 3rd series, 2 (1990): 1\u20132.",
       "Doe, Jane. \u201CA Title.\u201D Journal, 3rd series, 2 (1990): 1\u20132."},
      {"chicago-fullnote-bibliography",
       "@patent{a, author = {Almendro, Jos{\\'e} L.}, title = {Elektromagnetisches Signalhorn},"
       " number = {EU-29702195U}, date = 1998, location = {countryfr and countryuk and countryde},"
       " langid = {german}}",
       "Jos\u00E9 L. Almendro, Elektromagnetisches Signalhorn, EU-29702195U (France, United "
       "Kingdom "
       "and Germany, issued 1998).",
       "Almendro, Jos\u00E9 L. Elektromagnetisches Signalhorn. EU-29702195U. France, United "
       "Kingdom "
       "and Germany, issued 1998."},
      // The original publication.
      {"apa",
       "@book{a, author = {Kullback, Solomon}, title = {Information Theory and Statistics},"
       " year = 1997, publisher = {Dover Publications}, location = {New York}, origyear = 1959,"
       " origpublisher = {John Wiley \\& Sons}}",
       "(Kullback, 1959/1997)",
       "Kullback, S. (1997). Information theory and statistics. Dover Publications. (Original work "
       "published 1959)"},
      // The short title is the title without its subtitle.
      {"apa",
       "@online{a, title = {CTAN}, date = 2006, url = {http://www.ctan.org},"
       " subtitle = {The {Comprehensive TeX Archive Network}}}",
       "(CTAN, 2006)", "CTAN: The Comprehensive TeX Archive Network. (2006). http://www.ctan.org"},
      // A multi-volume work's range of years in a note style.
      {"chicago-fullnote-bibliography",
       "@mvbook{a, author = {Knuth, Donald E.}, title = {Computers \\& Typesetting},"
       " date = {1984/1986}, volumes = 5, publisher = {Addison-Wesley}, location = {Reading, "
       "Mass.}}",
       "Donald E. Knuth, Computers & Typesetting, 5 vols. (Reading, Mass.: Addison-Wesley, "
       "1984\u20131986).",
       "Knuth, Donald E. Computers & Typesetting. 5 vols. Reading, Mass.: Addison-Wesley, "
       "1984\u20131986."},
  };
  for (const auto& c : cases) {
    auto r = citer_rendered::render("[@a]", c.style, {{"references.bib", c.bib}});
    EXPECT_TRUE(r.warnings.empty()) << "row: " << c.bib;
    ASSERT_EQ(r.citations.size(), 1u) << "row: " << c.bib;
    EXPECT_EQ(r.citations[0], c.citation) << "row: " << c.bib;
    ASSERT_EQ(r.entries.size(), 1u) << "row: " << c.bib;
    EXPECT_EQ(r.entries[0], c.entry) << "row: " << c.bib;
  }
}

}  // namespace
