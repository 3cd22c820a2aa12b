// Report variables are one per name whatever the case it is written in.
#include "platform/report/Expression.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(VariaveisRelatorio, ANameInAnyCaseIsOneVariable) {
    report::Report rep;
    // The value is an expression: the inner single quotes make it a text literal and are not part
    // of the result.
    rep.loadFromXml(QByteArrayLiteral(
            "<report name=\"R\"><variable name=\"Usuario\" value=\"'do layout'\"/>"
            "<page name=\"P\"><summary height=\"5\"><text x=\"0\" y=\"0\" w=\"50\" "
            "h=\"5\">[usuario]</text>"
            "</summary></page></report>"));
    EXPECT_EQ(rep.variableValue(u"USUARIO"_s).toText(), u"do layout"_s)
            << "the layout's value, asked for in another case";
    // Two different setters are given two spellings. If either one kept its own entry, there would
    // be two names, or the older value would still be printed.
    rep.setVariable(u"USUARIO"_s, report::Value(u"joana - Joana"_s));
    // quoted() makes the name a text literal, so that it is evaluated to itself.
    rep.setVariableExpression(u"Usuario"_s, report::quoted(u"joana"_s));
    EXPECT_EQ(rep.variableNames().size(), 1) << "the later setting replaces the earlier";
    EXPECT_TRUE(rep.hasVariable(u"usuario"_s));
    EXPECT_EQ(rep.variableValue(u"uSuArIo"_s).toText(), u"joana"_s);
    EXPECT_TRUE(rep.prepare().pages.front().texts().contains(u"joana"_s))
            << "and the layout prints it";
}
