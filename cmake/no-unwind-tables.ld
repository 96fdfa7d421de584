/* Nothing in Uninstall.exe unwinds: the unwind tables that library code
   brings along are dropped, with their base relocations. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) *(.eh_frame.*) }
}
INSERT BEFORE .text;
