#pragma once

struct WindowSet;

// Gives every control of the six windows a name and, where the picture alone
// says what it does, a role that a screen reader can announce. The kana
// picture of the quiz window stays nameless on purpose: naming it would read
// the answer out.
void DescribeForAssistiveTechnology(const WindowSet& windows);
