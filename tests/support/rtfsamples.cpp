#include "rtfsamples.h"

namespace keldo::test {

QList<RtfSample> rtfsamples()
{
    QList<RtfSample> samples;

    // A small editor's output: font and colour tables, a generator stamp, spacing and alignment.
    samples.append(
        {QStringLiteral("editor"),
         QStringLiteral(
             R"({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}{\f1\fswiss\fprq2\fcharset0 Arial;}}
{\colortbl ;\red255\green0\blue0;\red0\green77\blue187;}
{\*\generator SomeEdit 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\qc\b\f1\fs28 Open House\b0\par
\pard\sa200\sl276\slmult1\cf1\f0\fs22 Sunday \'96 2 to 4 PM\cf0\par
\i Caf\'e9 and cookies\i0  served.\par
}
)"),
         QString::fromUtf8("Open House\nSunday \u2013 2 to 4 PM\nCaf\u00e9 and cookies served.")});

    // A large word processor's output: style sheet, list table, info, associated fonts, a list
    // item with its fallback text, a hyperlink field, and ignorable blobs at the end.
    samples.append(
        {QStringLiteral("wordprocessor"),
         QStringLiteral(
             R"({\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff0\deff0\stshfdbch0\stshfloch0\stshfhich0\stshfbi0\deflang1033\deflangfe1033
{\fonttbl{\f0\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;}{\f1\fbidi \fswiss\fcharset0\fprq2{\*\panose 020b0604020202020204}Arial;}
{\f3\fbidi \froman\fcharset2\fprq2{\*\panose 05050102010706020507}Symbol;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;}
{\stylesheet{\ql \li0\ri0\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs24\alang1025 \ltrch\fcs0 \fs24\lang1033\langfe1033\cgrid\langnp1033\langfenp1033 \snext0 \sqformat \spriority0 Normal;}}
{\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}{\levelnumbers;}\f3\fi-360\li720}\listid1}}
{\info{\title Listing letter}{\author Agent}{\creatim\yr2024\mo3\dy5}}
\paperw12240\paperh15840\margl1440\margr1440\margt1440\margb1440
\pard\plain \ltrpar\ql \li0\ri0\widctlpar\rtlch\fcs1 \af0\afs24 \ltrch\fcs0 \fs24\lang1033 {\rtlch\fcs1 \af1 \ltrch\fcs0 \f1 Dear <firstname>,}{\rtlch\fcs1 \af1 \ltrch\fcs0 \f1\par }
\pard \ql \fi-360\li720\ri0 {\listtext\pard\plain\ltrpar \rtlch\fcs1 \af0 \ltrch\fcs0 \f3\fs24 \loch\af3\dbch\af0\hich\f3 \'b7\tab}{\rtlch\fcs1 \af1 \ltrch\fcs0 \f1 Three bedrooms}{\rtlch\fcs1 \af1 \ltrch\fcs0 \f1\par }
\pard \ql \li0\ri0 {\field{\*\fldinst {\rtlch\fcs1 \af1 \ltrch\fcs0 \f1  HYPERLINK "http://example.com/" }}{\fldrslt {\rtlch\fcs1 \af1 \ltrch\fcs0 \cf2\ul\f1 See the photos}}}{\rtlch\fcs1 \af1 \ltrch\fcs0 \f1\par }
{\*\themedata 504b0304}
{\*\datastore 0105000002000000}}
)"),
         QString::fromUtf8("Dear <firstname>,\n\u00b7\tThree bedrooms\nSee the photos")});

    // A desktop editor that writes font tables without inner groups, Unicode with \uc0 and line
    // ends as a backslash before the newline.
    samples.append({QStringLiteral("desktop"), QStringLiteral(R"({\rtf1\ansi\ansicpg1252\cocoartf2639
{\fonttbl\f0\fswiss\fcharset0 Helvetica;\f1\fnil\fcharset134 PingFangSC-Regular;}
{\colortbl;\red255\green255\blue255;}
{\*\expandedcolortbl;;}
\margl1440\margr1440\vieww11520\viewh8400\viewkind0
\pard\tx566\tx1133\tx1700\pardirnatural\partightenfactor0

\f0\fs24 \cf0 Price: \uc0\u8364 250,000\
Buyer: Ren\uc0\u233 e \f1 \u20320 \u22909 }
)"),
                    QString::fromUtf8("Price: \u20ac250,000\nBuyer: Ren\u00e9e \u4f60\u597d")});

    // Tables read as tab-separated lines; a page break starts a new paragraph.
    samples.append({QStringLiteral("table"), QStringLiteral(R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}
\trowd\trgaph108\cellx2000\cellx4000\pard\intbl Bedrooms\cell 3\cell\row
\trowd\trgaph108\cellx2000\cellx4000\pard\intbl Baths\cell 2\cell\row
\pard After the table\page Next page\par})"),
                    QStringLiteral("Bedrooms\t3\t\nBaths\t2\t\nAfter the table\nNext page")});
    return samples;
}

} // namespace keldo::test
