// The place of a region whose view comes with a later part of the pages: found by its
// `data-region`, taking no space until then.
export function Slot({ region }: { region: string }) {
  return <div data-region={region} data-slot="" hidden />;
}
