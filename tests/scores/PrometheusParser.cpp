// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "PrometheusParser.h"

#include <gtest/gtest.h>

#include "support/Command.h"
#include "support/GameRun.h"

// Hands the page to Python through files: the text and a short script go into a GameDir, python3
// runs the script on the page, and the lines it prints come back. The exit code check is not
// fatal, so after a failed parse the caller still gets output, which need not be sample lines.
std::string ParsedByPrometheus(const std::string& text)
{
    GameDir dir(false);
    dir.Write("metrics.txt", text);
    const std::string program =
        "import sys\n"
        "from prometheus_client.parser import text_string_to_metric_families\n"
        "for family in text_string_to_metric_families(open(sys.argv[1]).read()):\n"
        "    for s in family.samples:\n"
        "        labels = ','.join(k + '=' + v for k, v in sorted(s.labels.items()))\n"
        "        print(family.type, s.name + '{' + labels + '}', repr(s.value))\n";
    dir.Write("parse.py", program);
    const auto result = RunCommand("/usr/bin/python3 " + ShellQuote((dir / "parse.py").string()) +
                                       " " + ShellQuote((dir / "metrics.txt").string()),
                                   "the Prometheus parser");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}
