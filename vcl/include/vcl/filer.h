// VCL35 form files: a component tree as text, with the published properties that differ
// from their defaults.
//
//   object Form1: TForm
//     Caption = 'Demo'
//     object MyControl1: TMyControl
//       Styles = [dsRound, dsNotched]
//       OnTurn = Form1Turn
//     end
//     object MyList1: TMyList
//     end
//   end
//
// The root's owned components are written inside it; a control sits inside the block of
// its parent control. Values: integers (decimal or $hex), True/False, 'quoted'#13#10'text'
// ('' is a quote), colour names or $hex, enumeration value names, sets as [a, b], string lists
// as '(' and their strings, one a line, closed by ')':
//
//     Items = (
//       'First'
//       'Second')
//
// Events are stored by handler name: the root component publishes its handlers
// (TComponent::PublishMethod); an event bound to a handler the root did not publish is not
// written. Names, keywords and values are read without regard to case.
//
// A reference property names a component of the root ("Button1"), or of another form
// qualified by that form's name ("Form2.Button1"). The latter is set as soon as a form of that
// name exists (FindForm): at once, or at the end of the read that brings the form; a read
// whose own form is missing the named component fails on its line. CheckFormReferences gives
// up the references still waiting.
//
// Reading parses and checks the whole text first (block balance, registered classes,
// property names, values, handler names and their event types, component names) and only
// then creates components and sets properties; any fault raises EFormFileError naming the
// line, and no component of the file is left behind.
#pragma once
#include "classes.h"

// The nesting depth no form file reaches: the root's block is depth 1, and the 'object' line
// that would open a block at this depth raises EFormFileError naming that line, before any
// component is created. Far beyond any real form, it bounds the depth of every walk over a
// tree of blocks, so a hostile file cannot exhaust the stack. Writing a tree whose controls
// nest this deep raises EFilerError: no reader would take the text back.
constexpr int FormFileNestingLimit = 1000;

VCL_API AnsiString ComponentToText(TComponent* Root);
VCL_API void WriteComponentFile(const AnsiString& FileName,
                                TComponent* Root);  // EFilerError on I/O

// Creates the root from its class name (owned by Owner) and everything inside it.
VCL_API TComponent* TextToComponent(const AnsiString& Text, TComponent* Owner = nullptr);
VCL_API TComponent* ReadComponentFile(const AnsiString& FileName, TComponent* Owner = nullptr);
// Reads into an existing root; the file's root class must be Root's class or one of its bases
// (a file written for a TForm reads into a TMainForm). On failure the root is left exactly as
// it was.
VCL_API void TextIntoComponent(const AnsiString& Text, TComponent* Root);
VCL_API void ReadComponentFileInto(const AnsiString& FileName, TComponent* Root);

// Drops every reference to another form that still waits for its form and raises
// EFormFileError naming the file and line of the first one; does nothing when none waits.
// Application->Run calls it before its loop: the forms a program creates at start exist then.
VCL_API void CheckFormReferences();
