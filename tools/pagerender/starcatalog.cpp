// SPDX-License-Identifier: MIT
// The star catalogue's data, looked up by id, and star colours from temperature.
#include "starcatalog.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pagerender {

namespace {

// Turns the sexagesimal columns of one catalogue row into decimals. Right ascension stays in
// hours, which is what StarChart::project expects before it multiplies by 15 to reach degrees. For
// aLyr, 18 36 56.3 becomes 18 + 0.6 + 0.0156 = 18.6156 hours, and 38 47 1 becomes 38.7836 degrees.
// A row that gives no name gets an empty one.
Star S(const char *id, int rh, int rm, double rs, int dd, int dm, double ds, double mag,
       double kelvin, const char *name = "")
{
    // The sign comes from the whole degrees and is applied to the finished sum, so that minutes
    // and seconds push away from zero: -16 42 58 would give -16.716, not -15.284. An int has no
    // minus zero, so a dd of 0 counts as north here whatever was meant.
    const double sign = dd < 0 ? -1 : 1;
    Star star;
    star.id = QString::fromLatin1(id);
    star.ra = rh + rm / 60.0 + rs / 3600.0;
    star.dec = sign * (std::abs(dd) + dm / 60.0 + ds / 3600.0);
    star.mag = mag;
    star.kelvin = kelvin;
    // The names hold Chinese characters and are decoded as UTF-8, so this source must stay saved
    // in that encoding. The ids are plain ASCII, for which Latin-1 is enough.
    star.name = QString::fromUtf8(name);
    return star;
}

// Southern declinations are written unsigned and wrapped, so that stars just
// south of the equator (−0° 17′) keep their sign.
Star southOfEquator(Star star)
{
    // Takes the negative of the absolute value instead of flipping the sign, so wrapping a star
    // twice still leaves it in the south. For tAql, 0 49 17 arrives as 0.8214 and leaves as
    // -0.8214.
    star.dec = -std::abs(star.dec);
    return star;
}

// Builds the list that stars() keeps. Each id must be unique, because the index in find() keeps
// only the last of two equal ids. An id must also contain no space and no hyphen, since
// StarChart::paintFigure splits its chains on those two characters. The order of the rows carries
// no meaning for lookups, so a new star can go wherever it reads best.
QList<Star> makeCatalog()
{
    QList<Star> s;
    // Lyra, Aquila, Cygnus: the summer triangle
    s << S("aLyr", 18, 36, 56.3, 38, 47, 1, 0.03, 9600, "織女一");
    s << S("eLyr", 18, 44, 20.3, 39, 40, 12, 4.6, 8000, "織女二");
    s << S("zLyr", 18, 44, 46.3, 37, 36, 18, 4.3, 8000, "織女三");
    s << S("bLyr", 18, 50, 4.8, 33, 21, 46, 3.5, 12000, "漸台二");
    s << S("gLyr", 18, 58, 56.6, 32, 41, 22, 3.25, 10000, "漸台三");
    s << S("dLyr", 18, 54, 30.3, 36, 53, 55, 4.3, 3600);
    s << S("aAql", 19, 50, 47.0, 8, 52, 6, 0.77, 7700, "河鼓二");
    s << S("gAql", 19, 46, 15.6, 10, 36, 48, 2.72, 4100, "河鼓三");
    s << S("bAql", 19, 55, 18.8, 6, 24, 24, 3.71, 5100, "河鼓一");
    s << S("zAql", 19, 5, 24.6, 13, 51, 48, 2.99, 9600);
    s << S("dAql", 19, 25, 29.9, 3, 6, 53, 3.36, 7000);
    s << southOfEquator(S("tAql", 20, 11, 18.3, 0, 49, 17, 3.26, 10000));
    s << southOfEquator(S("lAql", 19, 6, 14.9, 4, 52, 57, 3.43, 10000));
    s << S("hAql", 19, 52, 28.4, 1, 0, 20, 3.9, 5800);
    s << S("aCyg", 20, 41, 25.9, 45, 16, 49, 1.25, 8500, "天津四");
    s << S("gCyg", 20, 22, 13.7, 40, 15, 24, 2.23, 5800, "天津一");
    s << S("eCyg", 20, 46, 12.7, 33, 58, 13, 2.48, 4700, "天津九");
    s << S("dCyg", 19, 44, 58.5, 45, 7, 51, 2.87, 10000, "天津二");
    s << S("bCyg", 19, 30, 43.3, 27, 57, 35, 3.08, 4400, "輦道增七");
    s << S("hCyg", 19, 56, 18.4, 35, 5, 0, 3.89, 4800);
    s << S("zCyg", 21, 12, 56.2, 30, 13, 37, 3.2, 4900);

    // Ursa Major, Ursa Minor, Cassiopeia, Draco, Cepheus: the northern sky
    s << S("aUMa", 11, 3, 43.7, 61, 45, 3, 1.79, 4600, "天樞");
    s << S("bUMa", 11, 1, 50.5, 56, 22, 57, 2.37, 9400, "天璇");
    s << S("gUMa", 11, 53, 49.8, 53, 41, 41, 2.44, 9300, "天璣");
    s << S("dUMa", 12, 15, 25.6, 57, 1, 57, 3.31, 9400, "天權");
    s << S("eUMa", 12, 54, 1.7, 55, 57, 35, 1.77, 9000, "玉衡");
    s << S("zUMa", 13, 23, 55.5, 54, 55, 31, 2.27, 9000, "開陽");
    s << S("hUMa", 13, 47, 32.4, 49, 18, 48, 1.86, 15500, "搖光");
    s << S("80UMa", 13, 25, 13.5, 54, 59, 17, 4.01, 8000, "輔");
    // At declination 89.26 the circles of right ascension are tiny: a whole hour, 15 degrees of
    // right ascension, moves a point here by only about 0.19 degrees on the sky.
    s << S("aUMi", 2, 31, 49.1, 89, 15, 51, 1.98, 6000, "北極星");
    s << S("bUMi", 14, 50, 42.3, 74, 9, 20, 2.08, 4100, "帝星");
    s << S("gUMi", 15, 20, 43.7, 71, 50, 2, 3.05, 8300);
    s << S("dUMi", 17, 32, 13.0, 86, 35, 11, 4.35, 9000);
    s << S("eUMi", 16, 45, 58.2, 82, 2, 14, 4.2, 5200);
    s << S("zUMi", 15, 44, 3.5, 77, 47, 40, 4.3, 8000);
    s << S("hUMi", 16, 17, 30.3, 75, 45, 19, 4.95, 6800);
    s << S("aCas", 0, 40, 30.4, 56, 32, 14, 2.24, 4500, "王良四");
    s << S("bCas", 0, 9, 10.7, 59, 8, 59, 2.28, 7000, "王良一");
    s << S("gCas", 0, 56, 42.5, 60, 43, 0, 2.47, 25000, "策");
    s << S("dCas", 1, 25, 49.0, 60, 14, 7, 2.68, 8400, "閣道三");
    s << S("eCas", 1, 54, 23.7, 63, 40, 12, 3.37, 15000, "閣道二");
    s << S("aDra", 14, 4, 23.3, 64, 22, 33, 3.65, 10000, "右樞");
    s << S("kDra", 12, 33, 29.0, 69, 47, 17, 3.87, 13000);
    s << S("lDra", 11, 31, 24.2, 69, 19, 52, 3.84, 3900);
    s << S("iDra", 15, 24, 55.8, 58, 57, 58, 3.29, 4500);
    s << S("thDra", 16, 1, 53.3, 58, 33, 55, 4.0, 6300);
    s << S("hDra", 16, 23, 59.5, 61, 30, 51, 2.73, 5100);
    s << S("zDra", 17, 8, 47.2, 65, 42, 53, 3.17, 13000);
    s << S("dDra", 19, 12, 33.3, 67, 39, 42, 3.07, 4800);
    s << S("eDra", 19, 48, 10.4, 70, 16, 4, 3.83, 5100);
    s << S("xDra", 17, 53, 31.7, 56, 52, 21, 3.75, 4400);
    s << S("nDra", 17, 32, 16.0, 55, 11, 3, 4.9, 7900);
    s << S("bDra", 17, 30, 26.0, 52, 18, 5, 2.79, 5200);
    s << S("gDra", 17, 56, 36.4, 51, 29, 20, 2.23, 3900);
    s << S("aCep", 21, 18, 34.8, 62, 35, 8, 2.45, 7700);
    s << S("bCep", 21, 28, 39.6, 70, 33, 39, 3.23, 24000);
    s << S("gCep", 23, 39, 20.8, 77, 37, 57, 3.21, 4800);
    s << S("iCep", 22, 49, 40.8, 66, 12, 2, 3.5, 4700);
    s << S("zCep", 22, 10, 51.3, 58, 12, 5, 3.35, 4300);

    // Orion, Taurus and the winter sky
    s << S("aOri", 5, 55, 10.3, 7, 24, 25, 0.5, 3500, "參宿四");
    s << southOfEquator(S("bOri", 5, 14, 32.3, 8, 12, 6, 0.13, 12100, "參宿七"));
    s << S("gOri", 5, 25, 7.9, 6, 20, 59, 1.64, 22000, "參宿五");
    s << southOfEquator(S("kOri", 5, 47, 45.4, 9, 40, 11, 2.06, 26000, "參宿六"));
    s << southOfEquator(S("zOri", 5, 40, 45.5, 1, 56, 34, 1.77, 29000, "參宿一"));
    s << southOfEquator(S("eOri", 5, 36, 12.8, 1, 12, 7, 1.69, 27000, "參宿二"));
    // This star shows why the wrapper is needed: its whole degrees are 0, so a minus sign in that
    // column would be lost. The wrapper turns 0.2992 into -0.2992.
    s << southOfEquator(S("dOri", 5, 32, 0.4, 0, 17, 57, 2.23, 30000, "參宿三"));
    s << S("lOri", 5, 35, 8.3, 9, 56, 3, 3.39, 35000, "觜宿一");
    s << southOfEquator(S("iOri", 5, 35, 25.98, 5, 54, 36, 2.77, 31000, "伐三"));
    s << southOfEquator(S("42Ori", 5, 35, 23.2, 4, 50, 18, 4.6, 20000, "伐一"));
    // A temperature of 0 marks an object that has no single surface, as for M1 and M31 below.
    // StarChart::starColour tests for it and returns the plain cream. Without that test blackBody
    // would raise 0 to its lower limit of 1000 K and tint the object deep orange.
    s << southOfEquator(S("M42", 5, 35, 17.3, 5, 23, 28, 4.0, 0, "獵戶座大星雲"));
    // Magnitudes run backwards, so the brightest stars go below zero. StarChart::starRadius copes
    // with this: -1.46 gives 2.0 + 0.5256, a radius of about 2.53.
    s << southOfEquator(S("aCMa", 6, 45, 8.9, 16, 42, 58, -1.46, 9900, "天狼星"));
    s << S("aCMi", 7, 39, 18.1, 5, 13, 30, 0.34, 6500, "南河三");
    s << S("aTau", 4, 35, 55.2, 16, 30, 33, 0.86, 3900, "畢宿五");
    s << S("bTau", 5, 26, 17.5, 28, 36, 27, 1.65, 13600, "五車五");
    s << S("zTau", 5, 37, 38.7, 21, 8, 33, 3.0, 19000, "天關");
    s << S("gTau", 4, 19, 47.6, 15, 37, 39, 3.65, 4900, "畢宿四");
    s << S("d1Tau", 4, 22, 56.1, 17, 32, 33, 3.76, 4800, "畢宿三");
    s << S("eTau", 4, 28, 37.0, 19, 10, 49, 3.53, 4900, "畢宿一");
    s << S("th2Tau", 4, 28, 39.7, 15, 52, 15, 3.4, 8000, "畢宿六");
    s << S("lTau", 4, 0, 40.8, 12, 29, 25, 3.4, 18700);
    s << S("M1", 5, 34, 31.9, 22, 0, 52, 8.4, 0, "蟹狀星雲");
    s << S("aAur", 5, 16, 41.4, 45, 59, 53, 0.08, 4900, "五車二");
    s << S("bGem", 7, 45, 18.9, 28, 1, 34, 1.14, 4600, "北河三");
    s << S("aGem", 7, 34, 36.0, 31, 53, 18, 1.58, 10000, "北河二");

    // The Pleiades (昴宿)
    s << S("etaTau", 3, 47, 29.1, 24, 6, 18, 2.87, 13000, "昴宿六");
    s << S("27Tau", 3, 49, 9.7, 24, 3, 12, 3.62, 12000, "昴宿七");
    s << S("28Tau", 3, 49, 11.2, 24, 8, 12, 5.05, 12000);
    s << S("17Tau", 3, 44, 52.5, 24, 6, 48, 3.70, 13000, "昴宿一");
    s << S("20Tau", 3, 45, 49.6, 24, 22, 4, 3.87, 13000, "昴宿四");
    s << S("23Tau", 3, 46, 19.6, 23, 56, 54, 4.18, 14000);
    s << S("19Tau", 3, 45, 12.5, 24, 28, 2, 4.30, 13000, "昴宿三");
    s << S("16Tau", 3, 44, 48.2, 24, 17, 22, 5.45, 13000, "昴宿二");
    // Stars fainter than about magnitude 4.3 reach the smallest radius in StarChart::starRadius.
    // This one at 5.76 is therefore drawn the same size as 19Tau nearby in the list only when that
    // star is also at the floor; 4.30 gives 0.452 against the floor of 0.45, so the two look
    // alike.
    s << S("21Tau", 3, 45, 54.5, 24, 33, 16, 5.76, 12000, "昴宿五");

    // Perseus: the August meteors' radiant
    s << S("aPer", 3, 24, 19.4, 49, 51, 40, 1.79, 6350, "天船三");
    s << S("bPer", 3, 8, 10.1, 40, 57, 20, 2.1, 12000, "大陵五");
    s << S("gPer", 3, 4, 47.8, 53, 30, 23, 2.93, 5000);
    s << S("dPer", 3, 42, 55.5, 47, 47, 15, 3.01, 15000);
    s << S("ePer", 3, 57, 51.2, 40, 0, 37, 2.88, 26500);
    s << S("zPer", 3, 54, 7.9, 31, 53, 1, 2.85, 20000);
    s << S("hPer", 2, 50, 41.8, 55, 53, 44, 3.76, 4300);

    // Scorpius and Sagittarius: 房、心、尾 and the southern ladle
    s << southOfEquator(S("aSco", 16, 29, 24.4, 26, 25, 55, 1.06, 3400, "心宿二"));
    s << southOfEquator(S("sSco", 16, 21, 11.3, 25, 35, 34, 2.9, 25000, "心宿一"));
    s << southOfEquator(S("tSco", 16, 35, 52.9, 28, 12, 58, 2.82, 32000, "心宿三"));
    s << southOfEquator(S("bSco", 16, 5, 26.2, 19, 48, 19, 2.62, 28000, "房宿四"));
    s << southOfEquator(S("dSco", 16, 0, 20.0, 22, 37, 18, 2.29, 27000, "房宿三"));
    s << southOfEquator(S("pSco", 15, 58, 51.1, 26, 6, 51, 2.89, 25000, "房宿一"));
    s << southOfEquator(S("rSco", 15, 56, 53.1, 29, 12, 51, 3.87, 20000, "房宿二"));
    s << southOfEquator(S("eSco", 16, 50, 9.8, 34, 17, 36, 2.29, 4600, "尾宿二"));
    s << southOfEquator(S("m1Sco", 16, 51, 52.2, 38, 2, 51, 3.0, 24000, "尾宿一"));
    s << southOfEquator(S("z2Sco", 16, 54, 35.0, 42, 21, 41, 3.6, 4300, "尾宿三"));
    s << southOfEquator(S("hSco", 17, 12, 9.2, 43, 14, 21, 3.33, 6900, "尾宿四"));
    s << southOfEquator(S("thSco", 17, 37, 19.1, 42, 59, 52, 1.86, 7300, "尾宿五"));
    s << southOfEquator(S("i1Sco", 17, 47, 35.1, 40, 7, 37, 3.0, 7000, "尾宿六"));
    s << southOfEquator(S("kSco", 17, 42, 29.3, 39, 1, 48, 2.41, 25000, "尾宿七"));
    s << southOfEquator(S("lSco", 17, 33, 36.5, 37, 6, 14, 1.62, 25000, "尾宿八"));
    s << southOfEquator(S("uSco", 17, 30, 45.8, 37, 17, 45, 2.7, 22000, "尾宿九"));
    s << southOfEquator(S("eSgr", 18, 24, 10.3, 34, 23, 5, 1.85, 9960));
    s << southOfEquator(S("dSgr", 18, 20, 59.6, 29, 49, 41, 2.70, 4200));
    s << southOfEquator(S("g2Sgr", 18, 5, 48.5, 30, 25, 27, 2.99, 4800));
    s << southOfEquator(S("lSgr", 18, 27, 58.2, 25, 25, 18, 2.81, 4800, "斗宿二"));
    s << southOfEquator(S("phSgr", 18, 45, 39.4, 26, 59, 27, 3.17, 12000, "斗宿三"));
    s << southOfEquator(S("sSgr", 18, 55, 15.9, 26, 17, 48, 2.05, 19000, "斗宿四"));
    s << southOfEquator(S("tSgr", 19, 6, 56.4, 27, 40, 13, 3.32, 4600, "斗宿五"));
    s << southOfEquator(S("zSgr", 19, 2, 36.7, 29, 52, 48, 2.60, 9000, "斗宿六"));
    s << southOfEquator(S("mSgr", 18, 13, 45.8, 21, 3, 32, 3.86, 11000, "斗宿一"));

    // The spring sky
    s << S("aLeo", 10, 8, 22.3, 11, 58, 2, 1.35, 12000, "軒轅十四");
    s << S("hLeo", 10, 7, 20.0, 16, 45, 46, 3.5, 9600);
    s << S("gLeo", 10, 19, 58.4, 19, 50, 29, 2.08, 4500);
    s << S("zLeo", 10, 16, 41.4, 23, 25, 2, 3.44, 7000);
    s << S("mLeo", 9, 52, 45.8, 26, 0, 25, 3.88, 4500);
    s << S("eLeo", 9, 45, 51.1, 23, 46, 27, 2.98, 5400);
    s << S("dLeo", 11, 14, 6.5, 20, 31, 25, 2.56, 8300);
    s << S("thLeo", 11, 14, 14.4, 15, 25, 46, 3.33, 9300);
    s << S("bLeo", 11, 49, 3.6, 14, 34, 19, 2.14, 8500, "五帝座一");
    s << S("aBoo", 14, 15, 39.7, 19, 10, 57, -0.05, 4300, "大角");
    s << S("eBoo", 14, 44, 59.2, 27, 4, 27, 2.35, 4500);
    s << S("hBoo", 13, 54, 41.1, 18, 23, 52, 2.68, 6000);
    s << S("gBoo", 14, 32, 4.7, 38, 18, 30, 3.03, 7800);
    s << S("dBoo", 15, 15, 30.2, 33, 18, 53, 3.47, 4800);
    s << S("bBoo", 15, 1, 56.8, 40, 23, 26, 3.5, 4900);
    s << S("rBoo", 14, 31, 49.8, 30, 22, 17, 3.58, 4300);
    s << southOfEquator(S("aVir", 13, 25, 11.6, 11, 9, 41, 0.97, 22400, "角宿一"));

    // The autumn sky
    s << S("aPeg", 23, 4, 45.7, 15, 12, 19, 2.48, 9800, "室宿一");
    s << S("bPeg", 23, 3, 46.5, 28, 4, 58, 2.42, 3700, "室宿二");
    // From here the right ascension passes 24 hours and starts again at 0, though the star lies
    // close to aPeg at 23.079 hours. No correction is needed, because StarChart::project only
    // takes the sine and cosine of the difference: -342.9 degrees acts the same as +17.1.
    s << S("gPeg", 0, 13, 14.2, 15, 11, 1, 2.83, 22000, "壁宿一");
    s << S("aAnd", 0, 8, 23.3, 29, 5, 26, 2.06, 13800, "壁宿二");
    s << S("ePeg", 21, 44, 11.2, 9, 52, 30, 2.39, 4400);
    s << S("zPeg", 22, 41, 27.7, 10, 49, 53, 3.4, 11000);
    s << S("thPeg", 22, 10, 12.0, 6, 11, 52, 3.5, 8900);
    s << S("dAnd", 0, 39, 19.7, 30, 51, 40, 3.27, 4300);
    s << S("bAnd", 1, 9, 43.9, 35, 37, 14, 2.05, 3800, "奎宿九");
    s << S("gAnd", 2, 3, 54.0, 42, 19, 47, 2.1, 4500);
    s << S("mAnd", 0, 56, 45.2, 38, 29, 58, 3.87, 9000);
    s << S("nAnd", 0, 49, 48.8, 41, 4, 44, 4.5, 14000);
    s << S("M31", 0, 42, 44.3, 41, 16, 9, 3.4, 0, "仙女座星系");
    s << southOfEquator(S("aPsA", 22, 57, 39.0, 29, 37, 20, 1.16, 8600, "北落師門"));
    return s;
}

} // namespace

// Returns the one shared list, which lives until the program ends, so references and pointers into
// it can be kept by callers.
const QList<Star> &StarCatalog::stars()
{
    // Built on the first call; the language guarantees that this happens once, even with several
    // threads. The list is const and never grows, so its elements do not move.
    static const QList<Star> catalog = makeCatalog();
    return catalog;
}

// Looks the id up in a hash from id to position, then returns a pointer into the shared list. The
// caller does not own the star and must not delete it. The match is exact and case matters, so
// "alyr" does not find "aLyr".
const Star *StarCatalog::find(const QString &id)
{
    // The index is filled once, on the first lookup, from a lambda that is called on the spot. It
    // must be rebuilt from the list rather than written by hand, so that the positions always fit
    // the rows.
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> h;
        const QList<Star> &all = stars();
        for (qsizetype i = 0; i < all.size(); ++i)
            h.insert(all.at(i).id, i);
        return h;
    }();
    const auto it = index.constFind(id);
    // The miss is tested before the iterator is read, because the end iterator has no value behind
    // it.
    return it == index.cend() ? nullptr : &stars().at(*it);
}

// For callers that cannot go on without the star. It returns a reference, so there is no null to
// test, and it ends the program on a miss. Use find() where an unknown id is a normal case.
const Star &StarCatalog::get(const QString &id)
{
    const Star *star = find(id);
    if (!star) {
        // The id is printed before the abort, since the chart's text is where the mistake has to
        // be found.
        std::fprintf(stderr, "pagerender: chart names unknown star %s\n", qPrintable(id));
        std::abort();
    }
    return *star;
}

// Uses fitted curves with a break at 6600 K: below it red stays full while green and blue rise,
// above it blue stays full while red and green fall. At 6500 K the result is about (255, 254,
// 250), a near white; at 10000 K it is about (201, 218, 255), a light blue.
QColor StarCatalog::blackBody(double kelvin)
{
    // The curves work in hundreds of kelvin. Limiting the input first keeps t between 10 and 400,
    // so the logarithm of t below is defined even for a temperature of 0.
    const double t = std::clamp(kelvin, 1000.0, 40000.0) / 100.0;
    double r = 255;
    double g = 0;
    double b = 255;
    if (t <= 66) {
        g = 99.4708025861 * std::log(t) - 161.1195681661;
        // Below 1900 K blue is set to 0 outright. The curve is already slightly negative at that
        // point, and at t = 10 it would take the logarithm of 0.
        b = t <= 19 ? 0 : 138.5177312231 * std::log(t - 10) - 305.0447927307;
    } else {
        r = 329.698727446 * std::pow(t - 60, -0.1332047592);
        g = 288.1221695283 * std::pow(t - 60, -0.0755148492);
    }
    // The curves overshoot the range of a colour channel near their ends; red just above 6600 K
    // comes out near 260. Each channel is limited to 0..255 and its fraction is dropped.
    auto clamp = [](double v) {
        return int(std::clamp(v, 0.0, 255.0));
    };
    return QColor(clamp(r), clamp(g), clamp(b));
}

} // namespace pagerender
