// VCL35: a small visual component framework on Win32, the runtime package vcl35.dll.
//
// Properties are getter/setter pairs (Width() / SetWidth(int)); events are public closure
// fields that are called only when assigned.
//
// A component class of one's own:
//
//   VCL_ENUM(TGLPixelType, pt_TYPE_RGBA, pt_TYPE_COLORINDEX)        // one byte, named values
//   typedef Set<TGLFlag, f_DOUBLEBUFFER, f_SWAP_LAYER_BUFFERS> TGLFlags;
//   VCL_EVENT_TYPE(TGLErrorEvent, TObject* Sender, AnsiString err)  // an event type
//
//   class TDrevik : public TWinControl {
//     VCL_CLASS(TDrevik, TWinControl)       // metaclass, ClassType(), `inherited`
//     explicit TDrevik(TComponent* AOwner);  // the constructor streaming calls
//     short GLColorBits() const;  void SetGLColorBits(const short Value);
//     TNotifyEvent FOnGLPaint;
//     ...
//   protected:
//     void CreateParams(TCreateParams& Params) override;  // call inherited::CreateParams first
//   public:
//     void WndProc(TMessage& Message) override;           // end with inherited::WndProc
//   };
//
//   // in exactly one .cpp: the published properties, in order (see typinfo.h)
//   VCL_BEGIN_CLASS(TDrevik)
//     VCL_PROP(GLICD, GLICD, SetGLICD)                          // no default: always stored
//     VCL_PROP_DEFAULT(GLColorBits, GLColorBits, SetGLColorBits, 32)
//     VCL_PROP_DEFAULT(GLFlags, GLFlags, SetGLFlags, TGLFlags() << f_DOUBLEBUFFER)
//     VCL_PROP_DEFAULT(Visible, Visible, SetVisible, true)      // an inherited one, published
//     VCL_EVENT(OnGLPaint, FOnGLPaint)                          // event stored in a field
//   VCL_END_CLASS
//   // classes without published properties of their own: VCL_DEFINE_CLASS(TFoo)
//
//   RegisterClass(TDrevik::StaticClass());                    // form files can create it
//   RegisterComponents("Ostrim", {TDrevik::StaticClass(), TGLICDList::StaticClass()});
//
// Events:  ctl->OnMouseDown = Bind<&TMyForm::MouseDown>(form);  if (OnGLPaint) OnGLPaint(this);
//
// Windows: Handle() creates the control's window through CreateParams; VclWindowProc
// dispatches every message to WndProc. Form files: filer.h. Packages: packages.h.
#pragma once

#include "vcl/sysutils.h"
#include "vcl/graphics.h"
#include "vcl/system.h"
#include "vcl/typinfo.h"
#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/extctrls.h"
#include "vcl/filer.h"
#include "vcl/packages.h"
